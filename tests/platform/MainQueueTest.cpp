#include "platform/MainQueue.h"

#include "../support/TestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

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
    MainQueue::performAfterDelay(
        0.01, [&] { delayedRan = true; }, context);
    delete context;
    MainQueue::performAfterDelay(0.03, [&] { witnessRan = true; });

    ASSERT_TRUE(TestSupport::waitUntil([&] { return witnessRan; }));
    EXPECT_FALSE(laterRan);
    EXPECT_FALSE(delayedRan);
}

// Calls made from two threads run in the order they were made when each call is known to follow
// the other thread's last one: a worker's call and the main thread's go into one queue.
TEST(MainQueue, CallsFromTwoThreadsRunInTheOrderTheyWereMade)
{
    constexpr int rounds = 50;
    QStringList trace;
    // The threads take turns without returning to the event loop; each turn is handed over
    // through `turn`, so every call is made after the other thread's previous one.
    std::atomic<int> turn = 0;
    std::thread worker([&] {
        for (int i = 0; i < rounds; ++i) {
            while (turn.load() != 2 * i)
                std::this_thread::yield();
            MainQueue::performLater([&trace, i] { trace << QStringLiteral("worker %1").arg(i); });
            turn.store(2 * i + 1);
        }
    });
    QStringList expected;
    for (int i = 0; i < rounds; ++i) {
        while (turn.load() != 2 * i + 1)
            std::this_thread::yield();
        MainQueue::performLater([&trace, i] { trace << QStringLiteral("main %1").arg(i); });
        turn.store(2 * i + 2);
        expected << QStringLiteral("worker %1").arg(i) << QStringLiteral("main %1").arg(i);
    }
    worker.join();
    EXPECT_TRUE(trace.isEmpty()) << "a call ran inside its caller";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.size() == expected.size(); }, 30s));
    EXPECT_EQ(trace, expected);
}

// A queued call keeps its place among the main loop's other events, as when each call was an
// event of its own: one queued later does not jump ahead of an event posted before it.
TEST(MainQueue, CallsKeepTheirPlaceAmongOtherEvents)
{
    QStringList trace;
    MainQueue::performLater([&] { trace << "first"; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { trace << "other event"; }, Qt::QueuedConnection);
    MainQueue::performLater([&] { trace << "third"; });

    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.size() == 3; }, 30s));
    EXPECT_EQ(trace, (QStringList { "first", "other event", "third" }));
}

// A worker's call bound to a main-thread object is dropped when the object goes before the call's
// turn, delayed or not; the same worker's calls without a context still run.
TEST(MainQueue, ContextDestroyedBeforeAWorkersCallRunsCancelsIt)
{
    auto* context = new QObject;
    std::atomic<bool> laterRan = false;
    std::atomic<bool> delayedRan = false;
    std::atomic<bool> witnessRan = false;
    std::thread worker([&] {
        MainQueue::performLater([&] { laterRan = true; }, context);
        MainQueue::performAfterDelay(
            0.01, [&] { delayedRan = true; }, context);
        // Its timer starts after the delayed call's, with a longer delay: it fires after it.
        MainQueue::performLater([&] { MainQueue::performAfterDelay(0.05, [&] { witnessRan = true; }); });
    });
    worker.join();
    // Nothing queued has run yet: the main loop has not turned since.
    delete context;

    ASSERT_TRUE(TestSupport::waitUntil([&] { return witnessRan.load(); }, 30s));
    EXPECT_FALSE(laterRan);
    EXPECT_FALSE(delayedRan);
}

// Joined calls keep the FIFO with every other call of the queue: one joins only the newest call
// waiting, never one with a plain call or another context behind it; and a joined call that
// destroys the context drops the rest of its run.
TEST(MainQueue, JoinedCallsKeepTheirOrderAndTheirContext)
{
    QStringList trace;
    QObject first;
    QObject second;
    MainQueue::performLaterJoined([&] { trace << "a1"; }, &first);
    MainQueue::performLaterJoined([&] { trace << "a2"; }, &first);
    MainQueue::performLater([&] { trace << "plain"; });
    MainQueue::performLaterJoined([&] { trace << "a3"; }, &first);
    MainQueue::performLaterJoined([&] { trace << "b1"; }, &second);
    MainQueue::performLaterJoined([&] { trace << "a4"; }, &first);
    EXPECT_TRUE(trace.isEmpty()) << "a joined call ran inside its caller";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.size() == 6; }, 30s));
    EXPECT_EQ(trace, (QStringList { "a1", "a2", "plain", "a3", "b1", "a4" }));

    trace.clear();
    auto* context = new QObject;
    MainQueue::performLaterJoined([&] { trace << "before"; }, context);
    MainQueue::performLaterJoined(
        [&] {
            trace << "ending";
            delete context;
        },
        context);
    MainQueue::performLaterJoined([&] { trace << "dropped"; }, context);
    MainQueue::performLater([&] { trace << "witness"; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.contains("witness"); }, 30s));
    EXPECT_EQ(trace, (QStringList { "before", "ending", "witness" }));
}
