#include "CrawlFixture.h"

#include "crawl/ScanFinisher.h"

#include <functional>

// Pause, continue, full stop and a new scan move the run state and what the Go button does as
// the window shows it.
TEST_F(CrawlFixture, RunStateMoves)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html></html>");
    EXPECT_EQ(hub->runState(), ScanRunState::Idle);
    EXPECT_EQ(hub->goAction(), GoAction::Start);

    hub->go();
    site.url = server.host() + QStringLiteral("/index.html");
    hub->go();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Running; }));
    EXPECT_EQ(hub->goAction(), GoAction::Pause);
    EXPECT_FALSE(hub->stopPressed());

    hub->go(); // Pause
    EXPECT_EQ(hub->runState(), ScanRunState::Paused);
    EXPECT_TRUE(hub->stopPressed());
    EXPECT_TRUE(hub->isPaused());
    EXPECT_EQ(hub->goAction(), GoAction::Continue);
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
    EXPECT_EQ(hub->goAction(), GoAction::Start);
    EXPECT_TRUE(hub->crawlFinished());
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
    hub->setRunState(ScanRunState::Starting);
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
    hub->setActionWhenFinished(FinishAction::EndOfScanActions);
    hub->checkDiscSpace();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return hub->runState() == ScanRunState::Finished; }));
    EXPECT_TRUE(ui.asked.isEmpty());
    // Nobody can answer: the scan stops and what it found so far becomes its result.
    EXPECT_EQ(hub->runState(), ScanRunState::Finished);
    EXPECT_EQ(site.stamps.size(), 1);

    // Already stopped: the memory alert is not shown again.
    hub->setActionWhenFinished(FinishAction::PlainScan);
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
    EXPECT_TRUE(hub->crawlFinished());
    ASSERT_EQ(site.stamps.size(), 1);
    EXPECT_EQ(site.stamps.first(),
        ScanFinisher::statusStamp(hub->progress().numberDone(), hub->getCount(), hub->countBadCollection()));
}

// Each step of a scan's life moves the one run state, and the flags the crawl asks about (the
// scan has finished, chosen records are rechecked, the scan is stopped) and the Go button's action follow
// from it alone.
TEST_F(CrawlFixture, RunStateStepsAndTheFlagsTheyShow)
{
    TestHttpServer server;
    server.put(QStringLiteral("index.html"), "<html></html>");
    const QString start = server.host() + QStringLiteral("/index.html");
    using S = ScanRunState;
    struct Step {
        const char* name;
        std::function<void()> act;
        ScanRunState state;
        bool finished;
        bool recheckingChosen;
        bool stopped;
        GoAction go;
    };
    const Step steps[] = {
        { "start", [&] { ASSERT_TRUE(startAndWait(start)); }, S::Running, false, false, false, GoAction::Pause },
        { "pause", [&] { hub->go(); }, S::Paused, false, false, true, GoAction::Continue },
        { "continue", [&] { hub->go(); }, S::Running, false, false, false, GoAction::Pause },
        // As the end-of-scan test and the rechecks move it.
        { "finish", [&] { hub->setRunState(S::Finished); }, S::Finished, true, false, false, GoAction::Start },
        { "recheck chosen records", [&] { hub->setRunState(S::RecheckingChosen); }, S::RecheckingChosen, true, true,
            false, GoAction::Start },
        { "chosen records answered", [&] { hub->setRunState(S::Finished); }, S::Finished, true, false, false,
            GoAction::Start },
        { "pause is no stop of a finished scan", [&] { hub->stop(); }, S::Finished, true, false, false,
            GoAction::Start },
        { "recheck the bad records", [&] { hub->setRunState(S::Rechecking); }, S::Rechecking, false, false, false,
            GoAction::Pause },
        { "pause the recheck", [&] { hub->go(); }, S::Paused, false, false, true, GoAction::Continue },
        { "take the partial results", [&] { hub->viewPartialResults(); }, S::Finished, true, false, false,
            GoAction::Start },
        { "memory stop of a finished scan", [&] { hub->emergencyMemoryStop(); }, S::Finished, true, false, false,
            GoAction::Start },
        { "full stop of a finished scan", [&] { hub->fullStop(); }, S::Finished, true, false, false, GoAction::Start },
        { "clear", [&] { hub->clear(); }, S::Idle, false, false, false, GoAction::Start },
        { "start fails", [&] { ASSERT_TRUE(startAndWait(QStringLiteral("http://127.0.0.1:99999/"))); }, S::Failed,
            false, false, false, GoAction::Start },
        { "start again", [&] { ASSERT_TRUE(startAndWait(start)); }, S::Running, false, false, false, GoAction::Pause },
        { "full stop while running", [&] { hub->fullStop(); }, S::Paused, false, false, true, GoAction::Continue },
        { "memory stop of a paused scan", [&] { hub->emergencyMemoryStop(); }, S::Paused, false, false, true,
            GoAction::Continue },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(scanRunStateName(hub->runState()), scanRunStateName(step.state));
        EXPECT_EQ(hub->crawlFinished(), step.finished);
        EXPECT_EQ(hub->isRecheckingChosen(), step.recheckingChosen);
        EXPECT_EQ(hub->stopPressed(), step.stopped);
        EXPECT_EQ(hub->isPaused(), step.state == S::Paused);
        EXPECT_EQ(hub->goAction(), step.go);
        EXPECT_EQ(observer.goActions.last(), step.go) << "the window is told";
    }
}

// The moves the run state may make: every state can be cleared back to idle, and a scan only
// reaches finished by running (or being paused) first, or as loaded results.
TEST(ScanRunState, MovesItMayMake)
{
    using S = ScanRunState;
    struct Case {
        ScanRunState from;
        ScanRunState to;
        bool allowed;
    };
    const Case cases[] = {
        { S::Idle, S::Starting, true },
        { S::Idle, S::Failed, true },
        { S::Idle, S::Finished, true },
        { S::Idle, S::Running, false },
        { S::Idle, S::Paused, false },
        { S::Starting, S::Running, true },
        { S::Starting, S::Idle, true },
        { S::Starting, S::Paused, false },
        { S::Running, S::Paused, true },
        { S::Running, S::Finished, true },
        { S::Running, S::Rechecking, false },
        { S::Paused, S::Running, true },
        { S::Paused, S::Finished, true },
        { S::Paused, S::Rechecking, true },
        { S::Paused, S::RecheckingChosen, false },
        { S::Finished, S::Rechecking, true },
        { S::Finished, S::RecheckingChosen, true },
        { S::Finished, S::Running, false },
        { S::Finished, S::Paused, false },
        { S::Rechecking, S::Paused, true },
        { S::Rechecking, S::Finished, true },
        { S::RecheckingChosen, S::Finished, true },
        { S::RecheckingChosen, S::Paused, false },
        { S::RecheckingChosen, S::Rechecking, false },
        { S::Failed, S::Idle, true },
        { S::Failed, S::Running, false },
        { S::Failed, S::Failed, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanRunStateMayMove(c.from, c.to), c.allowed)
            << qPrintable(scanRunStateName(c.from)) << " -> " << qPrintable(scanRunStateName(c.to));
}

// What the Go button does in each state, with the orphan check that may follow a finished scan,
// and the one title each action shows.
TEST(ScanRunState, GoButtonActionAndTitle)
{
    using S = ScanRunState;
    struct Case {
        ScanRunState state;
        bool orphansRunning;
        bool orphansPaused;
        GoAction go;
        const char* title;
    };
    const Case cases[] = {
        { S::Idle, false, false, GoAction::Start, "Go" },
        { S::Starting, false, false, GoAction::Pause, "Pause" },
        { S::Running, false, false, GoAction::Pause, "Pause" },
        { S::Rechecking, false, false, GoAction::Pause, "Pause" },
        { S::Paused, false, false, GoAction::Continue, "Continue" },
        { S::Finished, false, false, GoAction::Start, "Go" },
        { S::Finished, true, false, GoAction::Pause, "Pause" },
        { S::Finished, false, true, GoAction::Continue, "Continue" },
        { S::RecheckingChosen, false, false, GoAction::Start, "Go" },
        { S::RecheckingChosen, true, false, GoAction::Pause, "Pause" },
        { S::Failed, false, false, GoAction::Start, "Go" },
        // The orphan check only counts once the scan has finished.
        { S::Running, false, true, GoAction::Pause, "Pause" },
        { S::Idle, true, false, GoAction::Start, "Go" },
    };
    for (const Case& c : cases) {
        const GoAction go = goButtonAction(c.state, c.orphansRunning, c.orphansPaused);
        EXPECT_EQ(go, c.go) << qPrintable(scanRunStateName(c.state)) << " " << c.orphansRunning << c.orphansPaused;
        EXPECT_EQ(goButtonTitle(go), QLatin1String(c.title));
    }
}

#ifdef QT_NO_DEBUG
// A move the run state cannot make is refused (a debug build stops on it): the state stays and
// the window is not told of a change.
TEST_F(CrawlFixture, ImpossibleMoveIsRefused)
{
    const qsizetype told = observer.states.size();
    hub->setRunState(ScanRunState::Paused);
    EXPECT_EQ(hub->runState(), ScanRunState::Idle);
    EXPECT_FALSE(hub->stopPressed());
    EXPECT_EQ(observer.states.size(), told);
}
#endif
