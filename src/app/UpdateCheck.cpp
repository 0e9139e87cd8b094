/*
 * Fetches the published version list, compares its version with the running one and reports what
 * to show. `checkInBackground` ties the steps together: `readsServer` decides whether to ask at
 * all, then a worker thread runs `fetchVersionList` and passes its result, good or failed, to
 * `decide`. The report travels back through the main queue to the caller's callback. The steps
 * share no state; each works from its arguments alone, so `decide` can be run on any bytes without
 * a network.
 */
#include "app/UpdateCheck.h"

#include "app/UpdateVersion.h"
#include "platform/FetchSync.h"
#include "platform/MainQueue.h"

#include <QPointer>
#include <QUrl>

#include <thread>

namespace {

// A real list is a few hundred bytes; anything near this size is not one.
constexpr qint64 maximumVersionListBytes = 64 * 1024;
constexpr int versionListTimeoutSeconds = 30;

bool isLoopbackHost(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1");
}

// The list decides what the person is offered to download, so it is read only over https;
// plain http is let through to the local machine alone, where tests serve it.
bool isAllowedListAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

}

bool UpdateCheck::currentVersionIsHigherThanThisVersion(const QString& remote, const QString& thisVersion)
{
    const std::optional<UpdateVersion> remoteVersion = UpdateVersion::parse(remote);
    const std::optional<UpdateVersion> runningVersion = UpdateVersion::parse(thisVersion);
    // An unreadable version on either side answers false, so a malformed number cannot announce an
    // update.
    if (!remoteVersion || !runningVersion)
        return false;
    return remoteVersion->isGreaterThan(*runningVersion);
}

bool UpdateCheck::readsServer(UpdateCheckTrigger trigger, std::optional<bool> storedAutomaticUpdateCheck)
{
    if (trigger == UpdateCheckTrigger::User)
        return true;
    return storedAutomaticUpdateCheck.value_or(true);
}

UpdateCheckReport UpdateCheck::decide(
    UpdateCheckTrigger trigger, const Result<QByteArray>& fetchedList, const QString& thisVersion)
{
    UpdateCheckReport report;
    // A failed report leaves `noUpdateAvailable` at its default of true and both show flags false,
    // whoever started the check.
    if (!fetchedList) {
        report.kind = UpdateCheckReport::Kind::Failed;
        report.failure = fetchedList.error().message;
        return report;
    }
    Result<UpdateVersionList> list = UpdateVersionList::parse(fetchedList.value());
    if (!list) {
        report.kind = UpdateCheckReport::Kind::Failed;
        report.failure = list.error().message;
        return report;
    }
    report.list = list.value();
    // Only a check the person asked for opens a window or an alert. An automatic one that finds a
    // newer version still sets `noUpdateAvailable` to false, so the result is recorded without
    // interrupting.
    const bool user = trigger == UpdateCheckTrigger::User;
    if (currentVersionIsHigherThanThisVersion(list.value().currentVersion, thisVersion)) {
        report.kind = UpdateCheckReport::Kind::NewerAvailable;
        report.noUpdateAvailable = false;
        report.showsUpdateWindow = user;
        return report;
    }
    report.kind = UpdateCheckReport::Kind::UpToDate;
    report.showsNoUpdateAlert = user;
    return report;
}

Result<QByteArray> UpdateCheck::fetchVersionList(const QString& url, const std::atomic<bool>* cancel)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so the scheme and
    // host checked are those that were written.
    const QUrl address(url, QUrl::StrictMode);
    if (!isAllowedListAddress(address))
        return makeError(
            ErrorKind::Unsupported, QStringLiteral("The update version list is read only over https: %1").arg(url));

    FetchRequest request;
    request.url = url;
    request.timeoutSeconds = versionListTimeoutSeconds;
    request.handleCookies = HandleCookies::No;
    // A redirect could lead off https; the list lies at a fixed address of our own.
    request.followRedirects = FollowRedirects::No;
    request.maxBodyBytes = maximumVersionListBytes;
    request.cancel = cancel;

    Result<FetchResponse> fetched = fetchSync(request);
    if (!fetched)
        return makeError(fetched.error().kind,
            QStringLiteral("The update version list cannot be fetched: %1").arg(fetched.error().message));
    const FetchResponse& response = fetched.value();
    // As redirects are not followed, a 301 or 302 ends here as an error too.
    if (response.statusCode != 200)
        return makeError(ErrorKind::Network,
            QStringLiteral("The update server answered %1 for the version list.").arg(response.statusCode));
    // A cut-off body has to be refused here, before the parser sees it, so that the message names
    // the size and not a syntax error.
    if (response.truncated)
        return makeError(ErrorKind::InvalidInput,
            QStringLiteral("The update version list is larger than %1 bytes.").arg(maximumVersionListBytes));
    return response.body;
}

void UpdateCheck::checkInBackground(UpdateCheckTrigger trigger, std::optional<bool> storedAutomaticUpdateCheck,
    const QString& url, const QString& thisVersion, QObject* context,
    std::function<void(const UpdateCheckReport&)> done)
{
    if (!readsServer(trigger, storedAutomaticUpdateCheck)) {
        UpdateCheckReport skipped;
        skipped.kind = UpdateCheckReport::Kind::Skipped;
        // The skipped report goes through the same queue and context as a real one, so the
        // callback is reached by one route in both cases.
        MainQueue::performLater([done = std::move(done), skipped] { done(skipped); }, context);
        return;
    }
    // The context may be destroyed while the worker waits for the network. The QPointer then turns
    // null, and it is tested inside the queued function, just before the callback would run.
    const QPointer<QObject> guard(context);
    // The thread is detached and outlives this call, so the address and version are captured by
    // value; references to the parameters would dangle.
    std::thread([trigger, url, thisVersion, guard, done = std::move(done)]() mutable {
        UpdateCheckReport report = decide(trigger, fetchVersionList(url), thisVersion);
        MainQueue::performLater([guard, done = std::move(done), report = std::move(report)] {
            if (guard)
                done(report);
        });
    }).detach();
}
