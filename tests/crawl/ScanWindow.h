#pragma once

#include "FixtureSite.h"

#include <memory>

/// One window's scan: a local server, the site it scans, and the site's controller and engine,
/// with a recording display and a UI that answers every question.
struct ScanWindow {
    ScanWindow(Defaults& defaults, int timeoutSeconds, int requestSlots)
    {
        EXPECT_TRUE(server.start());
        site.url = server.url(QStringLiteral("/"));
        site.form().setText(QStringLiteral("timeoutField"), QString::number(timeoutSeconds));
        site.form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        site.form().setSliderValue(QStringLiteral("numberOfThreads"), requestSlots);
        ZozoRidazavHub::Services services;
        services.site = &site;
        services.defaults = &defaults;
        services.observer = &observer;
        services.ui = &ui;
        hub = std::make_unique<ZozoRidazavHub>(services);
        engine = std::make_unique<CrawlEngine>(*hub);
    }
    ~ScanWindow()
    {
        engine.reset();
        hub.reset();
        server.stop();
    }

    /// The paths of the scan's records, sorted.
    QStringList paths() const
    {
        QStringList all;
        const QString own = server.url(QString());
        for (std::int64_t i = 0; i < hub->getCount(); ++i)
            all.append(hub->urlAt(i)->getLinkUrl().mid(own.size()));
        all.sort();
        return all;
    }

    ScriptedHttpServer server;
    FakeCrawlSite site;
    RecordingScanObserver observer;
    AnsweringScanUi ui;
    std::unique_ptr<ZozoRidazavHub> hub;
    std::unique_ptr<CrawlEngine> engine;
};
