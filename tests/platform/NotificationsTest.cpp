#include "platform/Notifications.h"

#include "../support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

// Observers see only their name and object (null observing any), in the order they were added,
// and a post on the main thread has reached them when it returns.
TEST(Notifications, DeliversByNameAndObjectInOrder)
{
    Notifications centre;
    int sender = 0;
    int otherSender = 0;
    QStringList trace;
    centre.addObserver(
        "reloaded", nullptr, [&](const Notification& n) { trace << "any:" + n.userInfo.value("row").toString(); });
    centre.addObserver("reloaded", &sender, [&](const Notification&) { trace << "sender"; });
    centre.addObserver("status", nullptr, [&](const Notification&) { trace << "status"; });
    centre.addObserver({}, nullptr, [&](const Notification& n) { trace << "all:" + n.name; });

    centre.post("reloaded", &sender, { { "row", 3 } });
    EXPECT_EQ(trace, (QStringList { "any:3", "sender", "all:reloaded" }));
    trace.clear();
    centre.post("reloaded", &otherSender);
    EXPECT_EQ(trace, (QStringList { "any:", "all:reloaded" }));
}

// An observer removed (by itself or another observer) during a post is not called again, and an
// observer whose context object is destroyed is dropped.
TEST(Notifications, RemovalDuringPostAndContextLifetime)
{
    Notifications centre;
    int calls = 0;
    Notifications::ObserverId second = 0;
    const Notifications::ObserverId first = centre.addObserver("n", nullptr, [&](const Notification&) {
        ++calls;
        centre.removeObserver(second);
    });
    second = centre.addObserver("n", nullptr, [&](const Notification&) { calls += 100; });
    centre.post("n");
    EXPECT_EQ(calls, 1);
    centre.removeObserver(first);

    auto* context = new QObject;
    centre.addObserver(
        "n", nullptr, [&](const Notification&) { calls += 10; }, context);
    centre.post("n");
    EXPECT_EQ(calls, 11);
    delete context;
    centre.post("n");
    EXPECT_EQ(calls, 11);
}

// A post made on a worker thread reaches observers on the main thread.
TEST(Notifications, PostFromWorkerIsDeliveredOnMainThread)
{
    Notifications centre;
    QThread* mainThread = QThread::currentThread();
    bool delivered = false;
    bool onMain = false;
    centre.addObserver("n", nullptr, [&](const Notification&) {
        delivered = true;
        onMain = QThread::currentThread() == mainThread;
    });
    std::thread worker([&] { centre.post("n"); });
    worker.join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered; }));
    EXPECT_TRUE(onMain);
}
