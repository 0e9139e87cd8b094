#include "crawl/PageParsePool.h"

#include "platform/MainQueue.h"

#include <QObject>

#include <algorithm>

int PageParsePool::defaultWorkerCount() { return std::max(1, int(std::thread::hardware_concurrency()) - 1); }

PageParsePool::PageParsePool(int workers)
{
    const int count = workers > 0 ? workers : defaultWorkerCount();
    m_threads.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] { work(); });
}

PageParsePool::~PageParsePool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PageParsePool::submit(PageParseJob job, QObject* context, Done done)
{
    {
        const std::lock_guard lock(m_mutex);
        // The weak reference is made here, on the main thread, which alone may find out later
        // whether the context still exists.
        m_tasks.push_back(Task { std::move(job), QPointer<QObject>(context), std::move(done) });
    }
    m_wake.notify_one();
}

void PageParsePool::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        auto result = std::make_shared<ParsedPage>(ParsedPage::parse(task.job));
        // The job's bytes and settings go with the task, here on the worker; the call below
        // carries only the result.
        task.job = {};
        MainQueue::performLater([context = task.context, done = std::move(task.done), result] {
            if (context)
                done(std::move(*result));
        });
    }
}
