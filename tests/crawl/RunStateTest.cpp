#include "CrawlFixture.h"

#include "crawl/ScanFinisher.h"

// Pause, continue, full stop and a new scan move the run state and the Go title as the window
// shows them.
TEST_F(CrawlFixture, RunStateMoves)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html></html>");
    EXPECT_EQ(hub->runState(), ScanRunState::Idle);
    EXPECT_EQ(hub->goTitle(), QStringLiteral("Go"));

    hub->go();
    site.url = server.host() + QStringLiteral("/index.html");
    hub->go();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Running; }));
    EXPECT_EQ(hub->goTitle(), QStringLiteral("Pause"));
    EXPECT_FALSE(hub->stopPressed());

    hub->go(); // Pause
    EXPECT_EQ(hub->runState(), ScanRunState::Paused);
    EXPECT_TRUE(hub->stopPressed());
    EXPECT_TRUE(hub->isPaused());
    EXPECT_EQ(hub->goTitle(), QStringLiteral("Continue"));
    EXPECT_EQ(hub->state().nextUrlToCrawl, 0);
    EXPECT_EQ(hub->state().numberOfThreadsDetached, 0);

    const int fills = hooks.fills;
    hub->go(); // Continue
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    EXPECT_FALSE(hub->stopPressed());
    EXPECT_EQ(hooks.fills, fills + 1);

    hub->fullStop();
    EXPECT_EQ(hub->runState(), ScanRunState::Paused);
    EXPECT_TRUE(hub->stopPressed());

    // From paused, the window's Go continues; a row button starts a new scan whatever the state.
    hooks.sent.clear();
    hub->startScan();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !hooks.sent.isEmpty(); }));
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    EXPECT_EQ(hub->getCount(), 1);

    hub->setRunState(ScanRunState::Finished);
    EXPECT_EQ(hub->goTitle(), QStringLiteral("Go"));
    EXPECT_TRUE(hub->state().crawlFinished);
}

// Pausing while robots.txt and the page are still being fetched cancels the start: no request
// goes out when the fetches come back.
TEST_F(CrawlFixture, PauseWhileStartingCancelsTheStart)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html></html>");
    site.url = server.host() + QStringLiteral("/index.html");
    hub->startScan();
    ASSERT_EQ(hub->runState(), ScanRunState::Starting);
    hub->stop();
    EXPECT_EQ(hub->runState(), ScanRunState::Idle);
    EXPECT_EQ(observer.didntStart, 1);
    TestSupport::waitUntil([&] { return server.requests().contains(QStringLiteral("/index.html")); });
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(hooks.sent.isEmpty());
    EXPECT_EQ(hub->runState(), ScanRunState::Idle);
}

// Low disc space asks once, from the main loop, when the person carries on; meanwhile the crawl is
// held. An unattended scan stops without asking.
TEST_F(CrawlFixture, LowDiscSpace)
{
    freeSpace = 100 * 1024 * 1024;
    ui.disc = ScanUi::LowDiscSpaceAnswer::Continue;
    hub->setRunState(ScanRunState::Running);
    hub->checkDiscSpace();
    hub->checkDiscSpace();
    EXPECT_TRUE(ui.asked.isEmpty()) << "never inside the caller";
    EXPECT_TRUE(hub->state().requestsHeld);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !hub->isAskingAboutDiscSpace(); }));
    EXPECT_EQ(ui.asked, QStringList { QStringLiteral("disc") });
    EXPECT_FALSE(hub->state().requestsHeld);
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    hub->checkDiscSpace();
    EXPECT_FALSE(hub->isAskingAboutDiscSpace());

    ui.asked.clear();
    hub->state().carryOnRegardlessOfLowDiscSpace = false;
    hub->setActionWhenFinished(ZozoRidazavHub::scheduledScanCode);
    hub->checkDiscSpace();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }));
    EXPECT_TRUE(ui.asked.isEmpty());
    // Nobody can answer: the scan stops and what it found so far becomes its result.
    EXPECT_EQ(hub->runState(), ScanRunState::Finished);
    EXPECT_EQ(site.stamps.size(), 1);

    // Already stopped: the memory alert is not shown again.
    hub->setActionWhenFinished(0);
    hub->emergencyMemoryStop();
    EXPECT_TRUE(ui.asked.isEmpty());
}

// Viewing partial results needs a paused scan: then the scan becomes finished and the site is
// stamped with what was checked so far; while running it only beeps.
TEST_F(CrawlFixture, PartialResultsOfAPausedScan)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html><body><a href=\"a.html\">a</a></body></html>");
    site.url = server.host() + QStringLiteral("/index.html");
    hub->go();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Running; }));
    hub->viewPartialResults();
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(site.stamps.isEmpty());
    EXPECT_EQ(hub->runState(), ScanRunState::Running);

    hub->go(); // Pause
    hub->viewPartialResults();
    EXPECT_EQ(hub->runState(), ScanRunState::Finished);
    EXPECT_TRUE(hub->state().crawlFinished);
    ASSERT_EQ(site.stamps.size(), 1);
    EXPECT_EQ(site.stamps.first(),
        ScanFinisher::statusStamp(hub->progress().numberDone(), hub->getCount(), hub->countBadCollection()));
}
