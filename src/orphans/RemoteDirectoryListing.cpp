/*
 * Runs one folder listing through the exchange it is handed and keeps the outcome in its members.
 * `run` turns away abandoned work and a blank server before any transfer, cleans up the server
 * text, repeats an exchange that timed out, and then either parses the listing or chooses a
 * failure text. Each way out of `run` sets both the exit status and the failure text, so the two
 * can be read together.
 */
#include "orphans/RemoteDirectoryListing.h"

#include "platform/Log.h"

#include <utility>

namespace {

// Exit statuses in the numbering of the curl command-line tool (libcurl's CURLcode values).
constexpr int couldNotResolveHost = 6;
constexpr int couldNotConnect = 7;
constexpr int accessDenied = 9;
constexpr int operationTimedOut = 28;
constexpr int abortedByCallback = 42;
constexpr int loginDenied = 67;
constexpr int remoteFileNotFound = 78;
constexpr int urlMalformed = 3;

} // namespace

RemoteDirectoryListing::RemoteDirectoryListing(FtpEndpoint endpoint, QString relativePath, QSet<QString> extensions)
    : m_endpoint(std::move(endpoint))
    , m_relativePath(std::move(relativePath))
    , m_extensions(std::move(extensions))
{
}

QString RemoteDirectoryListing::textForExitStatus(int exitStatus)
{
    switch (exitStatus) {
    case couldNotResolveHost:
    case couldNotConnect:
    case remoteFileNotFound:
        return QStringLiteral("Failed to connect or resource doesn't exist");
    case accessDenied:
        return QStringLiteral("Access denied to particular resource or directory");
    case loginDenied:
        return QStringLiteral("Username or password was not accepted");
    default:
        return QString();
    }
}

QString RemoteDirectoryListing::normalisedServer(const QString& server)
{
    const QString trimmed = server.trimmed();
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return QStringLiteral("ftp://") + trimmed.mid(7);
    return trimmed;
}

void RemoteDirectoryListing::run(const Exchange& exchange, const std::atomic<bool>* abandon)
{
    // Cleared first, so a run that fails leaves no entries from an earlier one.
    m_entries = {};
    if (abandon && abandon->load()) {
        m_exitStatus = abortedByCallback;
        m_failureText = QStringLiteral("abandoned");
        return;
    }
    if (m_endpoint.server.trimmed().isEmpty()) {
        Log::line(1, QStringLiteral("no ftpServer"));
        m_exitStatus = urlMalformed;
        m_failureText = QStringLiteral("no ftpServer");
        return;
    }
    m_endpoint.server = normalisedServer(m_endpoint.server);

    FtpTransferResult result;
    for (;;) {
        result = exchange(m_endpoint, abandon);
        // A status other than a time-out ends the loop at once, and so does a time-out when the
        // flag is set.
        if (result.exitStatus != operationTimedOut || (abandon && abandon->load()))
            break;
        Log::format(0, "RemoteDirectoryListing: %s timed out", qUtf8Printable(m_relativePath));
        // With a maximum of 1, the first time-out finds 0 retries and goes round again; the second
        // finds 1 and leaves with status 28.
        if (m_numberOfRetries >= maximumRetries)
            break;
        Log::line(0, QStringLiteral("retrying"));
        ++m_numberOfRetries;
    }

    m_exitStatus = result.exitStatus;
    if (result.ok()) {
        m_failureText.clear();
        m_entries = RemoteListingParser::parse(result.listing, m_extensions);
        return;
    }
    // Status 42 alone does not count as abandoned: the flag must be set too, or the failure is
    // reported like any other.
    if (m_exitStatus == abortedByCallback && abandon && abandon->load()) {
        m_failureText = QStringLiteral("abandoned");
        return;
    }
    // The fixed texts name the failures a person can mend; any other keeps libcurl's account.
    const QString text = textForExitStatus(m_exitStatus);
    m_failureText = text.isEmpty() ? result.errorText : text;
    Log::format(1, "ftp error: exit code: %i %s", m_exitStatus, qUtf8Printable(m_failureText));
}
