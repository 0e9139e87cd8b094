#include "GrammarScanSite.h"

#include "platform/GrammarChecker.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

/// The home and defaults a window's controller is made with, so they exist before it.
struct GrammarScanDefaults {
    TestSupport::IsolatedHome home;
    Defaults defaults;
};

struct GrammarWindow : GrammarScanDefaults, GrammarScanWindow {
    explicit GrammarWindow(int sentences)
        : GrammarScanWindow(defaults, sentences)
    {
        Log::setFilePath({});
    }

    /// Starts the scan and pauses it while the long page's grammar is being checked, once that
    /// check waits for the pause to end.
    void pauseWhileChecking()
    {
        hub->startScan();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return checkingTheLongPage(); }, 60s));
        hub->stop();
        ASSERT_EQ(hub->runState(), ScanRunState::Paused);
        ASSERT_TRUE(TestSupport::waitUntil([this] { return engine->pageProcessing().heldTextChecks() == 1; }, 60s))
            << "the pause reaches the grammar check of a page being parsed";
        EXPECT_GT(engine->pageProcessing().pendingPages(), 0) << "the held page is not filed";
    }
};

} // namespace

// A pause holds the grammar check of a page of long run-on sentences between two sentences;
// continuing lets it finish, and the scan ends with every sentence of the page judged.
TEST(GrammarDuringScan, PauseHoldsTheCheckAndContinueFinishesIt)
{
    constexpr int sentences = 12;
    GrammarWindow window(sentences);
    window.pauseWhileChecking();
    window.hub->continueCrawl();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.hub->runState() == ScanRunState::Finished; }, 120s));
    EXPECT_EQ(window.engine->pageProcessing().heldTextChecks(), 0);
    const KstvUrl* longPage = window.longPage();
    ASSERT_NE(longPage, nullptr);
    // Every sentence was judged, as when the text is counted without a pause.
    const GrammarCount whole = GrammarChecker::forCurrentThread().countIssues(runOnSentences(sentences));
    EXPECT_GT(whole.issues, sentences / 2);
    EXPECT_EQ(longPage->getGrammarCount(), whole.issues);
    EXPECT_FALSE(longPage->isGrammarCountPartial());
}

// Closing the window of a paused scan whose page is held in its grammar check: the held check
// ends, and the engine and the controller go at once.
TEST(GrammarDuringScan, ClosingAPausedScanEndsItsCheck)
{
    GrammarWindow window(16);
    window.pauseWhileChecking();
    QElapsedTimer closing;
    closing.start();
    window.hub->fullStop();
    window.engine.reset();
    window.hub.reset();
    EXPECT_LT(closing.elapsed(), 10000);
}

// Quitting while a page's grammar is being checked ends the process within seconds: the scan
// runs in a process of its own, which quits as the application does when told to.
TEST(GrammarDuringScan, QuitEndsTheProcessWithinSeconds)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(TARVELIN_GRAMMAR_SCAN_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            child.waitForReadyRead(50);
            return child.readAllStandardOutput().contains("checking") || child.state() == QProcess::NotRunning;
        },
        120s));
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended before its page was checked";
    QElapsedTimer quitting;
    quitting.start();
    child.write("quit\n");
    child.closeWriteChannel();
    const bool ended = child.waitForFinished(15000);
    if (!ended) {
        child.kill();
        child.waitForFinished(60000);
    }
    ASSERT_TRUE(ended) << "the process ran on after the quit";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_LT(quitting.elapsed(), 15000);
}
