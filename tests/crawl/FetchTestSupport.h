/*
 * Runs a single KstvUrlFetch without a scheduler or scan and records what it reports. FetchBench
 * builds the record and starts the fetch, which then calls back into RecordingOwner; the owner
 * appends a short word per milestone to `events`, in order of arrival. `ended()` reads that same
 * list, so each start has to clear it first. Tests set the settings and the owner's answers before
 * starting and read the lists afterwards.
 */
#pragma once

#include "../platform/ScriptedHttpServer.h"
#include "TestSupport.h"

#include "crawl/FetchReceiver.h"
#include "crawl/KstvUrlFetch.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "platform/Defaults.h"
#include "sites/ScanSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

/// The fetch's receiver standing for the scheduler and the scan: it notes every report the fetch
/// makes and answers the questions about the scan as tests set them.
class RecordingOwner : public FetchReceiver {
public:
    void fetchStatusChanged(KstvUrl&) override { }
    void fetchDone(KstvUrl&) override { events.append(QStringLiteral("done")); }
    void fetchPageArrived(KstvUrl&) override { events.append(QStringLiteral("links")); }
    void fetchSlotFreed(KstvUrl& record) override
    {
        // Noted before the callback runs, so `ended()` is already true inside `onFinished`.
        events.append(QStringLiteral("finished"));
        if (onFinished)
            onFinished(&record);
    }
    void fetchRetry(KstvUrl& record) override
    {
        events.append(QStringLiteral("retry"));
        retryAt = clock.elapsed();
        if (onRetry)
            onRetry(&record);
    }

    KstvUrlRules recordRules() const override
    {
        KstvUrlRules rules;
        rules.ignoreSlash = ignoreSlash;
        return rules;
    }
    bool scanStopped() const override { return stop; }
    bool robotsDisallows(const QString&) const override { return false; }
    std::uint64_t detectedEncoding() const override { return 0; }
    ScopeRules::RedirectScope redirectScope(const QString& target) const override
    {
        if (scope)
            return scope(target);
        return target.contains(QLatin1String("127.0.0.1")) ? ScopeRules::RedirectScope::Internal
                                                           : ScopeRules::RedirectScope::External;
    }
    bool isSoft404(const KstvUrl&) const override { return false; }

    void fetchRelinked(KstvUrl& record, const QString& key) override { relinked.append({ &record, key }); }
    void fetchStartRedirected(KstvUrl&) override { events.append(QStringLiteral("start moved")); }
    void fetchRedirectedToHttp(const KstvUrl& record, const QString& target) override
    {
        insecure.append({ record.getLinkUrl(), target });
    }
    void fetchTrace(const QString& line) override { trace.append(line); }
    void fetchStartResponse(const QString&) override { }
    void fetchStartBody(const QString&) override { }

    // "done" and "links" do not count: the wait lasts until the slot is freed or a retry is asked
    // for.
    bool ended() const { return events.contains(QLatin1String("finished")) || events.contains(QLatin1String("retry")); }

    QStringList events;
    QList<QPair<KstvUrl*, QString>> relinked;
    QList<QPair<QString, QString>> insecure;
    QStringList trace;
    bool ignoreSlash = false;
    bool stop = false;
    std::function<ScopeRules::RedirectScope(const QString&)> scope;
    // Must be running before a retry arrives, as elapsed() on a timer never started is undefined;
    // FetchBench starts it in its constructor.
    QElapsedTimer clock;
    // Milliseconds since `clock` started, not since the request did; -1 until a first retry.
    qint64 retryAt = -1;
    std::function<void(KstvUrl*)> onFinished;
    std::function<void(KstvUrl*)> onRetry;
};

/// One record of a recording owner and a way to run one request of it to its end.
struct FetchBench {
    RecordingOwner owner;
    ScanSettings settings;
    QObject context;
    KstvUrl record;
    // Declared last so that it is destroyed first, while the record, owner and context it was
    // given still exist.
    std::unique_ptr<KstvUrlFetch> fetch;

    explicit FetchBench(const QString& url, bool internal = true)
    {
        record.setLinkUrlTrimQuery(url, false);
        record.setIsInternal(internal);
        owner.clock.start();
    }

    /// Starts `request` (a GET of the record's URL when none is given).
    void start(std::optional<UrlRequest> request = std::nullopt)
    {
        // Only `events` is reset; `relinked`, `insecure`, `trace` and `retryAt` carry over from
        // earlier requests of the same bench.
        owner.events.clear();
        // The fetch gets its own copy of the settings, so changes made to `settings` afterwards
        // only reach the next start.
        fetch
            = std::make_unique<KstvUrlFetch>(record, &owner, std::make_shared<const ScanSettings>(settings), &context);
        fetch->start(request ? *request : UrlRequest(record.getActualLinkUrl(), 5.0));
    }

    /// Runs one request until it ended (done or retry); answers whether it did in time.
    bool run(
        std::optional<UrlRequest> request = std::nullopt, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        start(std::move(request));
        // A time-out does not stop the fetch; it stays in place until the next start or the
        // bench's end.
        return TestSupport::waitUntil([this] { return owner.ended(); }, limit);
    }
};
