#include "TestSupport.h"

#include "views/progress/DidovevProgressWindow.h"
#include "views/progress/KQColoredProgressView.h"
#include "views/progress/ProgBarTextFieldCell.h"
#include "views/progress/ProgressRelay.h"
#include "views/progress/VerticallyCenteredTextFieldCell.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// What an export sets up before the window exists is what the window shows once it appears.
TEST(DidovevProgressWindow, MaximumAndLabelGivenBeforeShowAreUsed)
{
    DidovevProgressWindow progress;
    progress.setMaxValue(250);
    progress.setValue(0);
    progress.setLabelText(QStringLiteral("Writing the sitemap"));
    EXPECT_EQ(progress.window(), nullptr);

    progress.show();
    ASSERT_NE(progress.progressIndicator(), nullptr);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(progress.progressIndicator()->maximum(), 250);
    EXPECT_EQ(progress.laybelText()->text(), QStringLiteral("Writing the sitemap"));
    EXPECT_EQ(progress.window()->windowTitle(), QStringLiteral("Tarvelin"));

    progress.setValue(120);
    EXPECT_EQ(progress.progressIndicator()->value(), 120);
    progress.hide();
    EXPECT_FALSE(progress.window()->isVisible());
}

// A value before the window exists is not remembered; a maximum of exactly 100 keeps the bar's own.
TEST(DidovevProgressWindow, ValueBeforeShowIsDroppedAndHundredKeepsTheLayoutMaximum)
{
    DidovevProgressWindow progress;
    progress.setMaxValue(100);
    progress.setValue(40);
    progress.show();
    EXPECT_EQ(progress.progressIndicator()->value(), progress.progressIndicator()->minimum() - 1) << "never set";
    EXPECT_EQ(progress.progressIndicator()->maximum(), 100);
    progress.setValue(40);
    EXPECT_EQ(progress.progressIndicator()->value(), 40);
    progress.incrementBy(5);
    EXPECT_EQ(progress.progressIndicator()->value(), 45);
}

/// Records each call with the thread it ran on.
class RecordingIndicator : public DidovevProgressIndicator {
public:
    void setMaxValue(double v) override { note(QStringLiteral("max %1").arg(v)); }
    void setValue(double v) override { note(QStringLiteral("value %1").arg(v)); }
    void setLabelText(const QString& t) override { note(QStringLiteral("label ") + t); }
    void show() override { note(QStringLiteral("show")); }
    void hide() override { note(QStringLiteral("hide")); }

    QStringList calls;
    QList<QThread*> threads;

private:
    void note(const QString& call)
    {
        calls.append(call);
        threads.append(QThread::currentThread());
    }
};

// A worker's progress reaches the window as queued calls on the main thread, in order.
TEST(ProgressRelay, WorkerCallsArriveQueuedOnTheMainThreadInOrder)
{
    RecordingIndicator target;
    QObject guard;
    ProgressRelay relay(target, &guard);

    std::thread worker([&relay] {
        relay.setMaxValue(250);
        relay.setLabelText(QStringLiteral("Exporting"));
        relay.show();
        for (int step = 1; step <= 3; ++step)
            relay.setValue(step);
        relay.hide();
    });
    worker.join();
    EXPECT_TRUE(target.calls.isEmpty()) << "nothing runs before the event loop delivers it";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return target.calls.size() == 7; }));
    EXPECT_EQ(
        target.calls, (QStringList { "max 250", "label Exporting", "show", "value 1", "value 2", "value 3", "hide" }));
    for (QThread* thread : target.threads)
        EXPECT_EQ(thread, qApp->thread());

    // Even the main thread's own calls wait for the loop.
    relay.setValue(9);
    EXPECT_EQ(target.calls.size(), 7);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return target.calls.size() == 8; }));
}

// Calls still queued when the window goes are dropped instead of reaching a freed window.
TEST(ProgressRelay, CallsQueuedForAClosedWindowAreDropped)
{
    auto window = std::make_unique<DidovevProgressWindow>();
    ProgressRelay relay(*window, window.get());
    relay.setValue(3);
    relay.show();
    window.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

// The line is drawn from 1 point in, 2 points above the bottom, its length a share of the width.
TEST(ProgBarTextFieldCell, LineGeometry)
{
    struct Case {
        float proportion;
        QSizeF size;
        QRectF expected;
    };
    const Case cases[] = {
        { 0.5f, { 200, 22 }, QRectF(1, 20, 98, 1) },
        { 1.0f, { 120, 20 }, QRectF(1, 18, 118, 1) },
        { 0.0f, { 200, 22 }, QRectF() },
        { 0.005f, { 200, 22 }, QRectF() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgBarTextFieldCell::lineRect(c.size, c.proportion), c.expected) << c.proportion;

    ProgBarTextFieldCell field;
    field.setProportion(0.25f);
    EXPECT_FLOAT_EQ(field.proportion(), 0.25f);
}

// The tint fills the share of the inner width that value over maximum gives.
TEST(KQColoredProgressView, FillsTheShareOfTheInnerWidth)
{
    KQColoredProgressView view;
    view.setRange(0, 120);
    view.setValue(30);
    EXPECT_FLOAT_EQ(view.progress(), 0.25f);
    const QRectF filled = view.filledRect(QRectF(0, 0, 202, 12));
    EXPECT_DOUBLE_EQ(filled.width(), 50.0);
    EXPECT_DOUBLE_EQ(filled.x(), 1.0);
    EXPECT_EQ(view.tintColor(), QColor::fromRgbF(43 / 255.0f, 134 / 255.0f, 225 / 255.0f, 1.0f));

    view.setRange(0, 0);
    EXPECT_FLOAT_EQ(view.progress(), 0.0f);
    view.resize(100, 12);
    EXPECT_FALSE(view.grab().isNull());
}

TEST(VerticallyCenteredTextFieldCell, CentresLowerTextOnly)
{
    const QRectF base(0, 10, 100, 30);
    const QRectF centred = VerticallyCenteredTextFieldCell::drawingRectForBounds(base, 17, false);
    EXPECT_DOUBLE_EQ(centred.height(), 17.0);
    EXPECT_DOUBLE_EQ(centred.top(), 16.5);
    EXPECT_EQ(VerticallyCenteredTextFieldCell::drawingRectForBounds(base, 30, false), base);
    EXPECT_EQ(VerticallyCenteredTextFieldCell::drawingRectForBounds(base, 40, false), base);
    EXPECT_EQ(VerticallyCenteredTextFieldCell::drawingRectForBounds(base, 17, true), base);
}

} // namespace
