#include "crawl/PageParsePool.h"

#include "platform/MainPassEnd.h"
#include "platform/MainWakeUp.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

// A worker woken for a batch takes about this many pages before it sleeps again.
constexpr int pagesPerWakeUp = 4;
// How long a smaller batch waits for more: a page parsed this much later delays only the filing
// of its links, never a request (its slot was given back when it arrived).
constexpr std::chrono::milliseconds batchWait { 1 };
// Pages handed back for a worker that sleeps, beyond which another worker frees them.
constexpr std::size_t discardsKeptForSleeper = 64;

}

// The processors this process may run on (its affinity), not all the machine has.
int PageParsePool::defaultWorkerCount() { return std::max(1, QThread::idealThreadCount() - 1); }

PageParsePool::PageParsePool(int workers)
    : m_wakeUp(std::make_unique<MainWakeUp>([this] { deliver(); }))
    , m_workerWakeUp(std::make_unique<MainPassEnd>([this] { wakeWorkers(); }))
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(batchWait);
    QObject::connect(&m_batchTimer, &QTimer::timeout, [this] { wakeForWaitingPages(); });
    const int count = workers > 0 ? workers : defaultWorkerCount();
    m_awake = count;
    m_discarded.resize(std::size_t(count));
    m_threads.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this, i] { work(i); });
}

PageParsePool::~PageParsePool()
{
    m_workerWakeUp.reset();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    // No worker gives a wake-up any more.
    m_wakeUp.reset();
}

void PageParsePool::submit(PageParseJob job, QObject* context, Done done)
{
    const std::uint64_t id = m_nextId++;
    // The weak reference is made and read here, on the main thread, which alone may find out
    // whether the context still exists.
    m_receivers.emplace(id, Receiver { QPointer<QObject>(context), std::move(done) });
    bool wakeNow = false;
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(Task { id, std::move(job) });
        // With every worker asleep the page would wait for nobody: one wakes at once, since with
        // a single worker (or a scan that keeps them all busy) the workers bound the scan, and
        // every moment one idles is lost. Workers beyond it are woken for batches.
        wakeNow = m_awake == 0 && m_wakesPending == 0;
        if (wakeNow)
            ++m_wakesPending;
    }
    if (wakeNow) {
        m_wake.notify_one();
        return;
    }
    m_workerWakeUp->arm();
}

void PageParsePool::wakeWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        const int beyondAwake = int(m_tasks.size()) - m_awake - m_wakesPending * pagesPerWakeUp;
        if (beyondAwake <= 0)
            return;
        // Without a loop to run the timer every page wakes at once.
        const QCoreApplication* application = QCoreApplication::instance();
        if (beyondAwake < pagesPerWakeUp && application && QThread::currentThread() == application->thread()) {
            if (!m_batchTimer.isActive())
                m_batchTimer.start();
            return;
        }
    }
    wakeForWaitingPages();
}

void PageParsePool::wakeForWaitingPages()
{
    m_batchTimer.stop();
    int wakes = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Waking a sleeping thread is a system call, one of the main thread's larger costs per
        // page, and a page parsed on a core that just woke is slower to file. A worker awake
        // takes the next page before it sleeps, so others wake only for pages beyond what the
        // awake ones (and those on their way) will take: as many work as the pages coming in
        // keep busy. A wake-up is counted only while a worker sleeps that none is on its way
        // to: one sent with every worker awake would reach nobody and would be waited for
        // forever.
        const int sleeping = int(m_threads.size()) - m_awake;
        const int beyondAwake = int(m_tasks.size()) - m_awake - m_wakesPending * pagesPerWakeUp;
        const int batches = (beyondAwake + pagesPerWakeUp - 1) / pagesPerWakeUp;
        wakes = std::max(0, std::min(batches, sleeping - m_wakesPending));
        m_wakesPending += wakes;
    }
    for (int i = 0; i < wakes; ++i)
        m_wake.notify_one();
}

void PageParsePool::discard(std::vector<ParsedPage> pages)
{
    if (pages.empty())
        return;
    // No wake-up of its own: a worker frees its pages when it wakes for its next one.
    const std::lock_guard lock(m_mutex);
    for (ParsedPage& page : pages) {
        const std::size_t worker
            = page.parsedBy >= 0 && std::size_t(page.parsedBy) < m_discarded.size() ? std::size_t(page.parsedBy) : 0;
        m_discarded[worker].push_back(std::move(page));
    }
}

void PageParsePool::work(int index)
{
    // Handed to the pool empty in exchange for this worker's pages: the two lists keep their
    // room, so handing pages back allocates nothing once they are large enough.
    std::vector<ParsedPage> discarded;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            while (!m_stopping && m_tasks.empty()) {
                --m_awake;
                m_wake.wait(lock);
                ++m_awake;
                if (m_wakesPending > 0)
                    --m_wakesPending;
            }
            if (m_stopping)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            discarded.swap(m_discarded[std::size_t(index)]);
            // A worker that stays asleep must not keep its pages for the rest of the scan.
            for (std::vector<ParsedPage>& others : m_discarded) {
                if (others.size() < discardsKeptForSleeper)
                    continue;
                std::move(others.begin(), others.end(), std::back_inserter(discarded));
                others.clear();
            }
        }
        discarded.clear();
        ParsedPage page = ParsedPage::parse(task.job);
        page.parsedBy = index;
        // The job's bytes and settings go here, on the worker.
        task.job = {};
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_finished.push_back(Finished { task.id, std::move(page) });
            wake = !std::exchange(m_wakeUpGiven, true);
        }
        // Given while the pool stands: its destructor joins this thread before the wake-up goes.
        if (wake)
            m_wakeUp->wake();
    }
}

void PageParsePool::deliver()
{
    std::deque<Finished> finished;
    {
        const std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
        m_wakeUpGiven = false;
    }
    // A callback may end the scan and with it this pool.
    const std::weak_ptr<bool> poolAlive = m_lifetime;
    for (Finished& result : finished) {
        if (poolAlive.expired())
            return;
        const auto found = m_receivers.find(result.id);
        if (found == m_receivers.end())
            continue;
        Receiver receiver = std::move(found->second);
        m_receivers.erase(found);
        if (receiver.context)
            receiver.done(std::move(result.page));
    }
}
