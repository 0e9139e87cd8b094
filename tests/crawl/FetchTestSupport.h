#pragma once

#include "../platform/ScriptedHttpServer.h"
#include "TestSupport.h"

#include "crawl/FetchReceiver.h"
#include "crawl/KstvUrlFetch.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlOwner.h"
#include "platform/Defaults.h"
#include "sites/ScanSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

/// The record's owner and the fetch's receiver in one, noting every report the fetch makes.
class RecordingOwner : public KstvUrlOwner, public FetchReceiver {
public:
    void addToLookupWithKey(KstvUrl*, const QString&) override { }
    bool shouldIgnoreSlash() const override { return ignoreSlash; }
    bool stopPressed() const override { return stop; }
    void fetchStatusChanged(KstvUrl&) override { }
    void fetchDone(KstvUrl&) override { events.append(QStringLiteral("done")); }
    void fetchPageArrived(KstvUrl&) override { events.append(QStringLiteral("links")); }
    void fetchSlotFreed(KstvUrl& record) override
    {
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
    bool redirectUrlIsExternalOfUrl(const QString& target, const QString&) override
    {
        return !target.contains(QLatin1String("127.0.0.1"));
    }
    bool getAuthentication() const override { return authenticate; }
    QString getAuthenticationUserName() const override { return user; }
    QString getAuthenticationPassword() const override { return password; }
    bool shouldLoadImages() const override { return loadImages; }

    bool ended() const { return events.contains(QLatin1String("finished")) || events.contains(QLatin1String("retry")); }

    QStringList events;
    bool ignoreSlash = false;
    bool stop = false;
    bool authenticate = false;
    bool loadImages = false;
    QString user;
    QString password;
    QElapsedTimer clock;
    qint64 retryAt = -1;
    std::function<void(KstvUrl*)> onFinished;
    std::function<void(KstvUrl*)> onRetry;
};

/// One record of a recording owner and a way to run one request of it to its end.
struct FetchBench {
    RecordingOwner owner;
    ScanSettings settings;
    QObject context;
    KstvUrl record { &owner };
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
        owner.events.clear();
        fetch
            = std::make_unique<KstvUrlFetch>(record, &owner, std::make_shared<const ScanSettings>(settings), &context);
        fetch->start(request ? *request : UrlRequest(record.getActualLinkUrl(), 5.0));
    }

    /// Runs one request until it ended (done or retry); answers whether it did in time.
    bool run(
        std::optional<UrlRequest> request = std::nullopt, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        start(std::move(request));
        return TestSupport::waitUntil([this] { return owner.ended(); }, limit);
    }
};
