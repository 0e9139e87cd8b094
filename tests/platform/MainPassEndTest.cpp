#include "platform/MainPassEnd.h"

#include "../support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs `call` from inside a pass of a real event loop (one that may block), then runs that loop
// until `done` holds.
void fromLoop(const std::function<void()>& call, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, call);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
}

}

// Arms given in one pass run the hand-over once, on the main thread, after the pass and never
// inside it, both in a loop that may block and in one driven without waiting; a flush that arms
// again runs on a later pass, not in a loop of its own.
TEST(MainPassEnd, ArmsOfOnePassRunTheFlushOnceWhenItEnds)
{
    int flushes = 0;
    bool onMainThread = true;
    MainPassEnd passEnd([&] {
        ++flushes;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    int seenInsidePass = -1;
    fromLoop(
        [&] {
            passEnd.arm();
            passEnd.arm();
            passEnd.arm();
            seenInsidePass = flushes;
        },
        [&] { return flushes > 0; });
    EXPECT_EQ(seenInsidePass, 0);
    EXPECT_EQ(flushes, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(passEnd.armed());

    // Driven by processEvents without waiting, as the tests' waits and progress loops do.
    passEnd.arm();
    EXPECT_EQ(flushes, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return flushes == 2; }, 30s));

    int rearms = 0;
    std::unique_ptr<MainPassEnd> again;
    again = std::make_unique<MainPassEnd>([&] {
        if (++rearms < 3)
            again->arm();
    });
    again->arm();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rearms == 3; }, 30s));
    TestSupport::waitUntil([] { return false; }, 20ms);
    EXPECT_EQ(rearms, 3);
}

// An owner destroyed while armed, or by an earlier flush of the same pass, runs nothing.
TEST(MainPassEnd, DestroyedOwnersAreNeverRun)
{
    int ran = 0;
    auto armedThenGone = std::make_unique<MainPassEnd>([&] { ++ran; });
    std::unique_ptr<MainPassEnd> goneInBatch = std::make_unique<MainPassEnd>([&] { ++ran; });
    bool lastRan = false;
    MainPassEnd first([&] { goneInBatch.reset(); });
    MainPassEnd last([&] { lastRan = true; });
    fromLoop(
        [&] {
            armedThenGone->arm();
            armedThenGone.reset();
            first.arm();
            goneInBatch->arm();
            last.arm();
        },
        [&] { return lastRan; });
    EXPECT_TRUE(lastRan);
    EXPECT_EQ(ran, 0);
}

// Where no event loop can end a pass, and when the caller asks, the flush runs at once.
TEST(MainPassEnd, RunsAtOnceOffTheLoopOrWhenFlushed)
{
    int flushes = 0;
    MainPassEnd passEnd([&] { ++flushes; });
    passEnd.arm();
    passEnd.flushNow();
    EXPECT_EQ(flushes, 1);
    passEnd.flushNow();
    EXPECT_EQ(flushes, 1) << "flushNow runs only what is armed";

    std::thread([&] {
        MainPassEnd offLoop([&] { ++flushes; });
        offLoop.arm();
    }).join();
    EXPECT_EQ(flushes, 2);
}
