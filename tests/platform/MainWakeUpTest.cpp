#include "platform/MainWakeUp.h"

#include "../support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Wake-ups given from several threads before the main loop turns run the callback on the main
// thread, once for all of them; one given later runs it again; the callback may destroy the
// wake-up, and nothing of it is used afterwards.
TEST(MainWakeUp, WakeUpsFromOtherThreadsRunTheCallbackOnTheMainThread)
{
    int calls = 0;
    bool onMainThread = true;
    auto wakeUp = std::make_unique<MainWakeUp>([&] {
        ++calls;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 100; ++j)
                wakeUp->wake();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(calls, 0) << "the callback ran before the main loop turned";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls > 0; }, 30s));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);

    std::thread([&] { wakeUp->wake(); }).join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls == 2; }, 30s));

    bool destroyed = false;
    std::unique_ptr<MainWakeUp> selfEnding;
    selfEnding = std::make_unique<MainWakeUp>([&] {
        selfEnding.reset();
        destroyed = true;
    });
    selfEnding->wake();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return destroyed; }, 30s));
    TestSupport::waitUntil([] { return false; }, 50ms);
}
