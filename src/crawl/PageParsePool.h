#pragma once

#include "crawl/ParsedPage.h"

#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

/// Worker threads that parse pages and run their text checks while the main thread goes on with
/// the scan. A worker sees only its job (the page's bytes and the scan's settings, both owned by
/// the job) and hands back a plain `ParsedPage`; the main thread alone files it onto records.
///
/// Each result reaches the main thread through its own queued call, tied to a context object:
/// once that object is gone the result is dropped unseen. Destroying the pool waits for the pages
/// being parsed and drops those still waiting.
class PageParsePool final {
public:
    using Done = std::function<void(ParsedPage)>;

    /// One fewer than the cores, and at least one.
    static int defaultWorkerCount();

    /// `workers` below 1 takes the default.
    explicit PageParsePool(int workers = 0);
    ~PageParsePool();
    PageParsePool(const PageParsePool&) = delete;
    PageParsePool& operator=(const PageParsePool&) = delete;

    int workerCount() const { return int(m_threads.size()); }

    /// Parses `job` on a worker; `done` then runs on the main thread with the result, unless
    /// `context` is gone by then. Main thread only.
    void submit(PageParseJob job, QObject* context, Done done);

private:
    struct Task {
        PageParseJob job;
        QPointer<QObject> context;
        Done done;
    };

    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
