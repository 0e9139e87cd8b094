#pragma once

#include "crawl/ParsedPage.h"

#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class MainPassEnd;
class MainWakeUp;
class QObject;

/// Worker threads that parse pages and run their text checks while the main thread goes on with
/// the scan. A worker sees only its job (the page's bytes and the scan's settings, both owned by
/// the job) and hands back a plain `ParsedPage`; the main thread alone files it onto records.
///
/// Results go back through a queue guarded by the pool's own mutex; a worker that finds the queue
/// empty gives one wake-up to the main loop, which then takes every result waiting. The wake-up
/// carries nothing and does not go through Qt's event queue, so the only hand-over between threads
/// is the one under that mutex, which the thread checker sees.
/// Each result's callback and context stay on the main thread: once the context is gone the
/// result is dropped unseen. Destroying the pool waits for the pages being parsed and drops those
/// still waiting and every result not yet delivered.
class PageParsePool final {
public:
    using Done = std::function<void(ParsedPage)>;

    /// One fewer than the cores, and at least one.
    static int defaultWorkerCount();

    /// `workers` below 1 takes the default. Main thread only, like every other call.
    explicit PageParsePool(int workers = 0);
    ~PageParsePool();
    PageParsePool(const PageParsePool&) = delete;
    PageParsePool& operator=(const PageParsePool&) = delete;

    int workerCount() const { return int(m_threads.size()); }

    /// Parses `job` on a worker; `done` then runs on the main thread with the result, unless
    /// `context` is gone by then.
    void submit(PageParseJob job, QObject* context, Done done);
    /// Hands back pages whose results were filed: the worker that parsed each frees it when it
    /// takes its next page. A page's parse and links were allocated on that worker; freeing them
    /// there keeps that work (and the allocator's cross-thread path) off the main thread and off
    /// the other workers.
    void discard(std::vector<ParsedPage> pages);

private:
    struct Task {
        std::uint64_t id = 0;
        PageParseJob job;
    };
    struct Finished {
        std::uint64_t id = 0;
        ParsedPage page;
    };
    struct Receiver {
        QPointer<QObject> context;
        Done done;
    };
    void work(int index);
    // Main thread: hands every finished page to its receiver.
    void deliver();
    // Main thread, at the end of a pass of its loop: wakes workers for the pages submitted in it,
    // or leaves a few for the batch timer.
    void wakeWorkers();
    // Main thread: wakes a worker for every batch of pages the awake ones will not take (at
    // least one, when any is left).
    void wakeForWaitingPages();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::deque<Finished> m_finished;
    // Pages handed back, by the worker that parsed them.
    std::vector<std::vector<ParsedPage>> m_discarded;
    // A wake-up is on its way to the main loop and has not taken the finished pages yet.
    bool m_wakeUpGiven = false;
    bool m_stopping = false;
    // Workers not waiting for a page, and workers told to wake that have not yet.
    int m_awake = 0;
    int m_wakesPending = 0;
    // Main thread only.
    std::unordered_map<std::uint64_t, Receiver> m_receivers;
    std::uint64_t m_nextId = 0;
    // Gone with the pool: a result's callback that ends the pool stops the delivery.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
    std::unique_ptr<MainWakeUp> m_wakeUp;
    // Pages submitted in one pass of the main loop (the answers of one batch of requests) share
    // the wake-up of a worker, a system call, instead of one each.
    std::unique_ptr<MainPassEnd> m_workerWakeUp;
    // Pages arrive one per pass of the loop, and a worker that parses one and sleeps again was
    // woken for each. A few pages wait for this timer instead, so a worker wakes for a batch.
    QTimer m_batchTimer;
    std::vector<std::thread> m_threads;
};
