#include "AppGuiFixture.h"

#include "app/gui/WindowScanObserver.h"
#include "views/QBPieChartView.h"
#include "views/charts/PieChart.h"
#include "views/v7MainTabView.h"

#include <QLabel>
#include <QSignalSpy>

#include <chrono>

using namespace std::chrono_literals;

namespace {

/// What a scan sends per answered URL, for the `done`th of `size`.
void answer(WindowScanObserver& observer, int done, int size)
{
    observer.updateScanningProgress(size, done, done / 2);
    observer.updateInfoLinksChecked(QStringLiteral("%1 of %2 links checked").arg(done).arg(size));
    observer.updateInfoPagesChecked(QStringLiteral("%1 page(s) scanned").arg(done / 2));
    observer.setScanningPieChart(
        { float(done) / float(size) * 100.0f, 0.0f, 100.0f - float(done) / float(size) * 100.0f });
    observer.setDockProgress(done * 10 / size, false, double(done) / double(size));
    observer.setCountFields(QStringLiteral("%1 of %2").arg(done).arg(size), done / 10);
}

struct Displays {
    explicit Displays(std::chrono::milliseconds interval)
        : observer(tabs, status, interval)
        , messages(&status, &QStatusBar::messageChanged)
        , bar(tabs.progressBar(), &QProgressBar::valueChanged)
    {
    }

    void expectShowing(int done, int size)
    {
        EXPECT_EQ(tabs.linksCheckedLabel()->text(), QStringLiteral("%1 of %2 links checked").arg(done).arg(size));
        EXPECT_EQ(tabs.pagesCheckedLabel()->text(), QStringLiteral("%1 page(s) scanned").arg(done / 2));
        EXPECT_EQ(tabs.progressBar()->value(), done);
        EXPECT_EQ(status.currentMessage(),
            QStringLiteral("%1 of %2 links checked, %3 bad").arg(done).arg(size).arg(done / 10));
        EXPECT_EQ(observer.windowProgress()->value(), done * 1000 / size);
        ASSERT_EQ(tabs.scanningPieChart()->chart()->getCurrentPercentages().size(), 3);
        EXPECT_FLOAT_EQ(
            tabs.scanningPieChart()->chart()->getCurrentPercentages().at(0), float(done) / float(size) * 100.0f);
    }

    v7MainTabView tabs;
    QStatusBar status;
    WindowScanObserver observer;
    QSignalSpy messages;
    QSignalSpy bar;
};

}

// A running scan's thousand answers within one interval reach the displays once, as one batch
// when the run state changes, with the exact last figures; a pause, a finish and a stop all leave
// them exact.
TEST(WindowScanObserverBatch, AnswersWithinAnIntervalShowOnceAndTheLastFiguresAreExact)
{
    for (const ScanRunState end : { ScanRunState::Paused, ScanRunState::Finished, ScanRunState::Idle }) {
        SCOPED_TRACE(scanRunStateName(end).toStdString());
        // An interval no test outlasts: only the state change shows what was gathered.
        Displays displays(std::chrono::hours(1));
        displays.observer.clearInfo();
        displays.observer.runStateChanged(ScanRunState::Running, GoAction::Pause);
        const int size = 1000;
        for (int done = 1; done <= size - 3; ++done)
            answer(displays.observer, done, size);
        EXPECT_EQ(displays.messages.size(), 0);
        EXPECT_EQ(displays.bar.size(), 0);

        displays.observer.runStateChanged(end, GoAction::Start);
        EXPECT_EQ(displays.messages.size(), 1);
        EXPECT_EQ(displays.bar.size(), 1);
        displays.expectShowing(size - 3, size);
    }
}

// The batch gathered within an interval shows when the interval ends, though nothing else comes.
TEST(WindowScanObserverBatch, GatheredChangesShowAtTheIntervalsEnd)
{
    Displays displays(10ms);
    displays.observer.runStateChanged(ScanRunState::Running, GoAction::Pause);
    for (int done = 1; done <= 500; ++done)
        answer(displays.observer, done, 500);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return displays.tabs.progressBar()->value() == 500; }, 30s));
    displays.expectShowing(500, 500);
    EXPECT_LT(displays.bar.size(), 500);
}

// Outside a run (a recheck's counts, loaded results) each change shows at once.
TEST(WindowScanObserverBatch, ChangesOutsideARunShowAtOnce)
{
    Displays displays(std::chrono::hours(1));
    displays.observer.runStateChanged(ScanRunState::Finished, GoAction::Start);
    for (int done = 1; done <= 5; ++done) {
        answer(displays.observer, done, 10);
        displays.expectShowing(done, 10);
    }
}

// A hidden window progress bar (a finished scan, a start that failed) stays hidden: a fraction
// still gathered does not bring it back at the interval's end.
TEST(WindowScanObserverBatch, HiddenWindowProgressStaysHidden)
{
    Displays displays(10ms);
    displays.observer.runStateChanged(ScanRunState::Running, GoAction::Pause);
    for (int done = 1; done <= 50; ++done)
        answer(displays.observer, done, 100);
    displays.observer.restoreDockIcon();
    EXPECT_TRUE(displays.observer.windowProgress()->isHidden());
    displays.observer.updateInfoPagesChecked(QStringLiteral("done"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return displays.tabs.pagesCheckedLabel()->text() == QStringLiteral("done"); }, 30s));
    EXPECT_TRUE(displays.observer.windowProgress()->isHidden());
    EXPECT_EQ(displays.tabs.linksCheckedLabel()->text(), QStringLiteral("50 of 100 links checked"));
}
