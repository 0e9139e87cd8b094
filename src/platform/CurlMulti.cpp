#include "platform/CurlMulti.h"

#include "platform/MainWakeUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <unordered_set>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Enough for the most requests a crawl keeps in flight; more spares would only hold memory.
constexpr std::size_t spareEasyHandleLimit = 64;
// An HTTP thread sleeps at most this long when libcurl has no earlier time-out of its own.
constexpr int idlePollMs = 1000;

constexpr int maximumThreadCount = 8;

// 0: chosen by the cores.
int& requestedThreadCount()
{
    static int count = 0;
    return count;
}

// One HTTP thread saturates on a local server with "Connection: close" requests, mostly in the
// kernel's work for each new connection; a second nearly doubles the rate once there are cores
// for it beside the main thread. A third makes a scan faster only where cores are left for it
// beside the main thread, the parse workers and a local server: on six cores it cost a scan a
// few per cent, on eight it gained about a tenth.
int httpThreadCount()
{
    if (const int requested = requestedThreadCount(); requested > 0)
        return requested;
    const int cores = QThread::idealThreadCount();
    return cores >= 8 ? 3 : cores >= 4 ? 2 : 1;
}

// Read by every thread that starts a request; written once by whichever made the instance, and
// cleared by the main thread when it is destroyed.
std::atomic<CurlMulti*>& theInstance()
{
    static std::atomic<CurlMulti*> instance { nullptr };
    return instance;
}

std::mutex& instanceCreation()
{
    static std::mutex lock;
    return lock;
}

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

QEvent::Type deliveryEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}

CurlMulti& CurlMulti::instance()
{
    if (CurlMulti* made = theInstance().load(std::memory_order_acquire))
        return *made;
    const std::lock_guard guard(instanceCreation());
    if (CurlMulti* made = theInstance().load(std::memory_order_acquire))
        return *made;
    QCoreApplication* application = QCoreApplication::instance();
    assert(application && "CurlMulti needs the application object");
    CurlMulti* made = nullptr;
    if (onMainThread()) {
        made = new CurlMulti(application);
    } else {
        // A blocking fetch on a worker may be the first request of the process, while the main
        // thread is busy or waits for that worker: the instance is made here and handed to the
        // main thread, which deletes it with the application object, as it would a child.
        made = new CurlMulti(nullptr);
        made->moveToThread(application->thread());
        QObject::connect(application, &QObject::destroyed, [made] { delete made; });
    }
    theInstance().store(made, std::memory_order_release);
    return *made;
}

void CurlMulti::setThreadCount(int count)
{
    assert(!theInstance().load() && "the HTTP threads are counted when they start");
    requestedThreadCount() = std::clamp(count, 0, maximumThreadCount);
}

CurlMulti* CurlMulti::existingInstance() { return theInstance().load(std::memory_order_acquire); }

struct CurlMulti::Lane {
    CURLM* multi = nullptr;
    std::thread thread;
    // Written to wake the thread from its wait for sockets: a counter, cheaper to write than
    // libcurl's own wake-up, a socket pair. -1 when the system gave none; libcurl's serves then.
    int wakeFd = -1;
    // Transfers handed to this lane and not yet off its multi handle; picks the lane of the next
    // transfer. Only a hint, so relaxed.
    std::atomic<int> load { 0 };

    // This lane's thread only.
    std::unordered_set<CURL*> transfers;
    std::vector<Client*> touchedClients;

    // Guarded by mutex.
    std::mutex mutex;
    std::condition_variable removed;
    std::vector<Command> commands;
    // The thread is in, or about to enter, its wait for sockets (or has just left it and not yet
    // taken the lock again); new commands must wake it. While it is busy it takes them before it
    // waits again, so no wake-up is spent.
    bool waiting = false;
    bool wakeRequested = false;
    bool quit = false;
    quint64 removalsAsked = 0;
    quint64 removalsDone = 0;
};

CurlMulti::CurlMulti(QObject* parent)
    : QObject(parent)
    , m_spareWakeUp(std::make_unique<QEvent>(deliveryEventType()))
{
    if (onMainThread())
        makeThreadWakeUp();
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const int count = httpThreadCount();
    for (int i = 0; i < count; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->multi = curl_multi_init();
        lane->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_lanes.push_back(std::move(lane));
    }
    for (auto& lane : m_lanes)
        lane->thread = std::thread([this, lane = lane.get()] { run(*lane); });
}

CurlMulti::~CurlMulti()
{
    CurlMulti* self = this;
    theInstance().compare_exchange_strong(self, nullptr);
    for (auto& lane : m_lanes) {
        {
            const std::lock_guard guard(lane->mutex);
            lane->quit = true;
        }
        // Always: the thread may be busy now and waiting a moment later.
        wakeLane(*lane);
    }
    for (auto& lane : m_lanes)
        lane->thread.join();
    // Transfers still running end without a word: their owners outlive the application object
    // only at shutdown, when nobody listens any more. Commands never run are dropped with them.
    for (auto& lane : m_lanes) {
        for (CURL* easy : lane->transfers) {
            curl_multi_remove_handle(lane->multi, easy);
            void* client = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
            abandon(easy, static_cast<Client*>(client));
        }
        lane->transfers.clear();
        for (const Command& command : lane->commands)
            abandon(command.easy, command.client);
        lane->commands.clear();
        curl_multi_cleanup(lane->multi);
        if (lane->wakeFd >= 0)
            ::close(lane->wakeFd);
    }
    m_published.clear();
    m_deliveryQueue.clear();
    for (CURL* easy : m_spareEasyHandles)
        curl_easy_cleanup(easy);
    m_spareEasyHandles.clear();
}

void CurlMulti::makeThreadWakeUp()
{
    m_threadWakeUp = std::make_unique<MainWakeUp>([this] { deliverQueued(); });
}

void CurlMulti::abandon(CURL* easy, Client* client)
{
    if (!easy || !client || !client->m_deliversItself)
        return;
    client->transferDone(CURLE_ABORTED_BY_CALLBACK);
    const std::lock_guard guard(m_mutex);
    client->publish();
}

CURL* CurlMulti::takeEasyHandle()
{
    if (m_spareEasyHandles.empty())
        return curl_easy_init();
    CURL* easy = m_spareEasyHandles.back();
    m_spareEasyHandles.pop_back();
    return easy;
}

void CurlMulti::recycleEasyHandle(CURL* easy, bool carriedSecrets)
{
    if (!easy)
        return;
    if (m_spareEasyHandles.size() >= spareEasyHandleLimit) {
        curl_easy_cleanup(easy);
        return;
    }
    // The reset frees the strings and lists the handle was given and restores every default;
    // connections and the DNS cache belong to the multi handle, not to this one. A spare never
    // runs before the next `configure` has reset it, so only secrets call for it here.
    if (carriedSecrets)
        curl_easy_reset(easy);
    m_spareEasyHandles.push_back(easy);
}

void CurlMulti::add(CURL* easy, Client* client)
{
    Lane* lane = m_lanes.front().get();
    int least = lane->load.load(std::memory_order_relaxed);
    for (auto& other : m_lanes) {
        const int load = other->load.load(std::memory_order_relaxed);
        if (load < least) {
            lane = other.get();
            least = load;
        }
    }
    // Written before the hand-over below, so the HTTP thread that wakes the main thread for this
    // client sees it.
    if (!client->m_deliversItself && !m_threadWakeUp)
        makeThreadWakeUp();
    lane->load.fetch_add(1, std::memory_order_relaxed);
    client->m_lane = lane;
    bool wake = false;
    {
        const std::lock_guard guard(lane->mutex);
        lane->commands.push_back(Command { easy, client });
        // Every request started while the thread waits rides on one wake-up.
        wake = lane->waiting && !lane->wakeRequested;
        lane->wakeRequested = lane->wakeRequested || wake;
    }
    if (wake)
        wakeLane(*lane);
}

void CurlMulti::remove(CURL* easy, Client* client)
{
    Lane* lane = client->m_lane;
    if (!lane)
        return;
    std::unique_lock guard(lane->mutex);
    lane->commands.push_back(Command { easy, nullptr });
    const quint64 ticket = ++lane->removalsAsked;
    const bool wake = lane->waiting && !lane->wakeRequested;
    lane->wakeRequested = lane->wakeRequested || wake;
    if (wake) {
        guard.unlock();
        wakeLane(*lane);
        guard.lock();
    }
    // The HTTP thread never waits for the main thread, so this wait is one pass at most.
    lane->removed.wait(guard, [&] { return lane->removalsDone >= ticket || lane->quit; });
}

void CurlMulti::touch(Client* client)
{
    if (client->m_touched)
        return;
    client->m_touched = true;
    client->m_lane->touchedClients.push_back(client);
}

void CurlMulti::run(Lane& lane)
{
    std::vector<Command> commands;
    while (true) {
        {
            const std::lock_guard guard(lane.mutex);
            lane.waiting = false;
            if (lane.quit)
                break;
            commands.swap(lane.commands);
            lane.wakeRequested = false;
        }
        if (!commands.empty())
            runCommands(lane, commands);
        int running = 0;
        curl_multi_perform(lane.multi, &running);
        takeFinishedTransfers(lane);
        publishTouched(lane);
        {
            const std::lock_guard guard(lane.mutex);
            if (!lane.commands.empty() || lane.quit)
                continue;
            lane.waiting = true;
        }
        // Returns early at libcurl's own next time-out, on socket activity and on a wake-up,
        // including one given after `waiting` was set and before this call.
        curl_waitfd wakeUp { lane.wakeFd, CURL_WAIT_POLLIN, 0 };
        const bool ownWakeUp = lane.wakeFd >= 0;
        curl_multi_poll(lane.multi, ownWakeUp ? &wakeUp : nullptr, ownWakeUp ? 1 : 0, idlePollMs, nullptr);
        if (ownWakeUp && wakeUp.revents != 0) {
            // Taken: the counter goes back to zero, so the next wait sleeps again. A wake-up that
            // lands after the commands were taken costs one idle pass, never a lost command.
            std::uint64_t count = 0;
            while (::read(lane.wakeFd, &count, sizeof count) < 0 && errno == EINTR) { }
        }
    }
    // Wake a main thread waiting for a removal that will never run.
    lane.removed.notify_all();
}

void CurlMulti::wakeLane(Lane& lane)
{
    if (lane.wakeFd < 0) {
        curl_multi_wakeup(lane.multi);
        return;
    }
    const std::uint64_t one = 1;
    // Only a counter at its maximum refuses, and then the thread has a wake-up waiting anyway.
    while (::write(lane.wakeFd, &one, sizeof one) < 0 && errno == EINTR) { }
}

void CurlMulti::runCommands(Lane& lane, std::vector<Command>& commands)
{
    quint64 removals = 0;
    for (const Command& command : commands) {
        if (command.client) {
            command.client->configure(command.easy);
            curl_easy_setopt(command.easy, CURLOPT_PRIVATE, command.client);
            if (curl_multi_add_handle(lane.multi, command.easy) == CURLM_OK) {
                lane.transfers.insert(command.easy);
                continue;
            }
            lane.load.fetch_sub(1, std::memory_order_relaxed);
            command.client->transferDone(CURLE_FAILED_INIT);
            touch(command.client);
            continue;
        }
        ++removals;
        if (lane.transfers.erase(command.easy) != 0) {
            curl_multi_remove_handle(lane.multi, command.easy);
            lane.load.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    commands.clear();
    if (removals == 0)
        return;
    // A client refused above may be removed in the same batch: once the main thread hears its
    // removal is done, this thread must hold nothing of it, recorded or not.
    publishTouched(lane);
    // Commands run in the order they were queued, so the removals done are a count.
    {
        const std::lock_guard guard(lane.mutex);
        lane.removalsDone += removals;
    }
    lane.removed.notify_all();
}

void CurlMulti::takeFinishedTransfers(Lane& lane)
{
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(lane.multi, &remaining)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        if (lane.transfers.erase(easy) == 0)
            continue;
        void* client = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
        // The message lives in the handle; read everything before it leaves the multi handle.
        curl_multi_remove_handle(lane.multi, easy);
        lane.load.fetch_sub(1, std::memory_order_relaxed);
        static_cast<Client*>(client)->transferDone(result);
        touch(static_cast<Client*>(client));
    }
}

void CurlMulti::publishTouched(Lane& lane)
{
    if (lane.touchedClients.empty())
        return;
    bool wake = false;
    {
        const std::lock_guard guard(m_mutex);
        bool forMainThread = false;
        for (Client* client : lane.touchedClients) {
            client->m_touched = false;
            // Read first: once a self-delivering client has published, its thread may end the
            // request and free the client at any moment.
            const bool deliversItself = client->m_deliversItself;
            client->publish();
            if (deliversItself)
                continue;
            m_published.push_back(client);
            forMainThread = true;
        }
        wake = forMainThread && !std::exchange(m_threadWakeUpGiven, true);
    }
    lane.touchedClients.clear();
    // Given while this object stands: its destructor joins the HTTP threads first. Not a posted
    // event: Qt guards its posted-event list with a lock the thread checker cannot see.
    if (wake)
        m_threadWakeUp->wake();
}

void CurlMulti::postWakeUpLocked(std::unique_ptr<QEvent>& wakeUp)
{
    if (m_wakeUpPosted || !m_spareWakeUp)
        return;
    m_wakeUpPosted = true;
    wakeUp = std::move(m_spareWakeUp);
}

void CurlMulti::requestDelivery(Client* client)
{
    m_deliveryQueue.emplace_back(client, m_deliveryRequests++);
    std::unique_ptr<QEvent> wakeUp;
    {
        const std::lock_guard guard(m_mutex);
        postWakeUpLocked(wakeUp);
    }
    if (wakeUp)
        QCoreApplication::postEvent(this, wakeUp.release());
}

void CurlMulti::cancelDelivery(Client* client)
{
    std::erase_if(m_deliveryQueue, [client](const auto& entry) { return entry.first == client; });
    const std::lock_guard guard(m_mutex);
    std::erase(m_published, client);
}

void CurlMulti::customEvent(QEvent* event)
{
    if (event->type() != deliveryEventType())
        return;
    {
        const std::lock_guard guard(m_mutex);
        m_wakeUpPosted = false;
        if (!m_spareWakeUp)
            m_spareWakeUp = std::make_unique<QEvent>(deliveryEventType());
    }
    deliverQueued();
}

void CurlMulti::deliverQueued()
{
    {
        const std::lock_guard guard(m_mutex);
        m_threadWakeUpGiven = false;
        for (Client* client : m_published)
            m_deliveryQueue.emplace_back(client, m_deliveryRequests++);
        m_published.clear();
    }
    // Clients that ask while these deliver (a finished request starting the next one, a file
    // read piece by piece) wait for the next event, so the loop keeps turning. A delivery that
    // runs a nested event loop lets that loop serve the rest of this batch, as separate events
    // would.
    const quint64 end = m_deliveryRequests;
    while (!m_deliveryQueue.empty() && m_deliveryQueue.front().second < end) {
        Client* client = m_deliveryQueue.front().first;
        m_deliveryQueue.pop_front();
        client->deliver();
    }
}

#include "moc_CurlMulti.cpp"
