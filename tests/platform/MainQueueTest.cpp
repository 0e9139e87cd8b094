#include "platform/MainQueue.h"

#include "../support/TestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The crawl's finish callbacks rely on this order: a waited-for call made on the main thread runs
// inside the caller, not-waited-for calls run after the caller returns, in the order they were made.
TEST(MainQueue, WaitingRunsInsideCallerAndLaterCallsRunAfterInOrder)
{
    QStringList trace;
    MainQueue::performLater([&] { trace << "later 1"; });
    MainQueue::performWaiting([&] { trace << "waiting"; });
    EXPECT_EQ(trace, QStringList { "waiting" });
    MainQueue::perform([&] { trace << "later 2"; }, MainQueue::Wait::No);
    MainQueue::perform([&] { trace << "waiting 2"; }, MainQueue::Wait::Yes);
    trace << "caller returned";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.size() == 5; }));
    EXPECT_EQ(trace, (QStringList { "waiting", "waiting 2", "caller returned", "later 1", "later 2" }));
}

// A delayed call runs on the main thread after its delay, after calls queued without delay.
TEST(MainQueue, DelayedCallRunsAfterItsDelay)
{
    QStringList trace;
    QElapsedTimer clock;
    clock.start();
    qint64 delayedAt = -1;
    MainQueue::performAfterDelay(0.05, [&] {
        trace << "delayed";
        delayedAt = clock.elapsed();
    });
    MainQueue::performLater([&] { trace << "later"; });

    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.size() == 2; }));
    EXPECT_EQ(trace, (QStringList { "later", "delayed" }));
    EXPECT_GE(delayedAt, 45);
}

// From a worker thread, a waited-for call has run on the main thread by the time it returns;
// not-waited-for and delayed calls from a worker land on the main thread too.
TEST(MainQueue, CallsFromAWorkerThreadRunOnTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> waitedRanOnMain = false;
    std::atomic<bool> valueVisibleAfterReturn = false;
    std::atomic<bool> laterRanOnMain = false;
    std::atomic<bool> delayedRanOnMain = false;
    std::atomic<bool> workerDone = false;

    std::thread worker([&] {
        int value = 0;
        MainQueue::performWaiting([&] {
            value = 42;
            waitedRanOnMain = QThread::currentThread() == mainThread;
        });
        valueVisibleAfterReturn = value == 42;
        MainQueue::performLater([&] { laterRanOnMain = QThread::currentThread() == mainThread; });
        MainQueue::performAfterDelay(0.01, [&] { delayedRanOnMain = QThread::currentThread() == mainThread; });
        workerDone = true;
    });
    const bool finished = TestSupport::waitUntil([&] { return workerDone && laterRanOnMain && delayedRanOnMain; });
    worker.join();

    ASSERT_TRUE(finished);
    EXPECT_TRUE(waitedRanOnMain);
    EXPECT_TRUE(valueVisibleAfterReturn);
}

// A call bound to a context object is dropped when that object is gone before the call's turn.
TEST(MainQueue, DestroyedContextCancelsPendingCalls)
{
    bool laterRan = false;
    bool delayedRan = false;
    bool witnessRan = false;
    auto* context = new QObject;
    MainQueue::performLater([&] { laterRan = true; }, context);
    MainQueue::performAfterDelay(0.01, [&] { delayedRan = true; }, context);
    delete context;
    MainQueue::performAfterDelay(0.03, [&] { witnessRan = true; });

    ASSERT_TRUE(TestSupport::waitUntil([&] { return witnessRan; }));
    EXPECT_FALSE(laterRan);
    EXPECT_FALSE(delayedRan);
}
