#include "platform/CurlMulti.h"

#include "platform/MainWakeUp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

// Enough for the most requests a crawl keeps in flight; more spares would only hold memory.
constexpr std::size_t spareEasyHandleLimit = 64;
// The HTTP thread sleeps at most this long when libcurl has no earlier time-out of its own.
constexpr int idlePollMs = 1000;

QPointer<CurlMulti>& theInstance()
{
    static QPointer<CurlMulti> instance;
    return instance;
}

QEvent::Type deliveryEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}

CurlMulti& CurlMulti::instance()
{
    QPointer<CurlMulti>& instance = theInstance();
    if (!instance) {
        assert(QCoreApplication::instance() && "CurlMulti needs the application object");
        assert(QThread::currentThread() == QCoreApplication::instance()->thread() && "CurlMulti is made on the main thread");
        instance = new CurlMulti(QCoreApplication::instance());
    }
    return *instance;
}

CurlMulti* CurlMulti::existingInstance()
{
    return theInstance().data();
}

CurlMulti::CurlMulti(QObject* parent)
    : QObject(parent)
    , m_spareWakeUp(std::make_unique<QEvent>(deliveryEventType()))
    , m_threadWakeUp(std::make_unique<MainWakeUp>([this] { deliverQueued(); }))
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
}

CurlMulti::~CurlMulti()
{
    {
        const std::lock_guard guard(m_mutex);
        m_quit = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    // Transfers still running end without a word: their owners outlive the application object
    // only at shutdown, when nobody listens any more. Commands never run are dropped with them.
    for (CURL* easy : m_transfers)
        curl_multi_remove_handle(m_multi, easy);
    m_transfers.clear();
    m_commands.clear();
    m_published.clear();
    m_deliveryQueue.clear();
    for (CURL* easy : m_spareEasyHandles)
        curl_easy_cleanup(easy);
    m_spareEasyHandles.clear();
    curl_multi_cleanup(m_multi);
}

CURL* CurlMulti::takeEasyHandle()
{
    if (m_spareEasyHandles.empty())
        return curl_easy_init();
    CURL* easy = m_spareEasyHandles.back();
    m_spareEasyHandles.pop_back();
    return easy;
}

void CurlMulti::recycleEasyHandle(CURL* easy)
{
    if (!easy)
        return;
    if (m_spareEasyHandles.size() >= spareEasyHandleLimit) {
        curl_easy_cleanup(easy);
        return;
    }
    // The reset frees the strings and lists the handle was given and restores every default;
    // connections and the DNS cache belong to the multi handle, not to this one.
    curl_easy_reset(easy);
    m_spareEasyHandles.push_back(easy);
}

void CurlMulti::add(CURL* easy, Client* client)
{
    curl_easy_setopt(easy, CURLOPT_PRIVATE, client);
    bool wake = false;
    {
        const std::lock_guard guard(m_mutex);
        m_commands.push_back(Command { easy, client });
        // Every request started during one pass of the main loop rides on one wake-up.
        wake = !m_wakeRequested;
        m_wakeRequested = true;
    }
    if (wake)
        curl_multi_wakeup(m_multi);
}

void CurlMulti::remove(CURL* easy)
{
    std::unique_lock guard(m_mutex);
    m_commands.push_back(Command { easy, nullptr });
    const quint64 ticket = ++m_removalsAsked;
    const bool wake = !m_wakeRequested;
    m_wakeRequested = true;
    if (wake) {
        guard.unlock();
        curl_multi_wakeup(m_multi);
        guard.lock();
    }
    // The HTTP thread never waits for the main thread, so this wait is one pass at most.
    m_removed.wait(guard, [&] { return m_removalsDone >= ticket || m_quit; });
}

void CurlMulti::touch(Client* client)
{
    if (client->m_touched)
        return;
    client->m_touched = true;
    m_touchedClients.push_back(client);
}

void CurlMulti::run()
{
    std::vector<Command> commands;
    while (true) {
        {
            const std::lock_guard guard(m_mutex);
            if (m_quit)
                break;
            commands.swap(m_commands);
            m_wakeRequested = false;
        }
        if (!commands.empty())
            runCommands(commands);
        int running = 0;
        curl_multi_perform(m_multi, &running);
        takeFinishedTransfers();
        publishTouched();
        // Returns early at libcurl's own next time-out, on socket activity and on a wake-up,
        // including one asked for since the commands were taken.
        curl_multi_poll(m_multi, nullptr, 0, idlePollMs, nullptr);
    }
    // Wake a main thread waiting for a removal that will never run.
    m_removed.notify_all();
}

void CurlMulti::runCommands(std::vector<Command>& commands)
{
    quint64 removals = 0;
    for (const Command& command : commands) {
        if (command.client) {
            if (curl_multi_add_handle(m_multi, command.easy) == CURLM_OK) {
                m_transfers.insert(command.easy);
                continue;
            }
            command.client->transferDone(CURLE_FAILED_INIT);
            touch(command.client);
            continue;
        }
        ++removals;
        if (m_transfers.erase(command.easy) != 0)
            curl_multi_remove_handle(m_multi, command.easy);
    }
    commands.clear();
    if (removals == 0)
        return;
    // A client refused above may be removed in the same batch: once the main thread hears its
    // removal is done, this thread must hold nothing of it, recorded or not.
    publishTouched();
    // Commands run in the order they were queued, so the removals done are a count.
    {
        const std::lock_guard guard(m_mutex);
        m_removalsDone += removals;
    }
    m_removed.notify_all();
}

void CurlMulti::takeFinishedTransfers()
{
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &remaining)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        if (m_transfers.erase(easy) == 0)
            continue;
        void* client = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
        // The message lives in the handle; read everything before it leaves the multi handle.
        curl_multi_remove_handle(m_multi, easy);
        static_cast<Client*>(client)->transferDone(result);
        touch(static_cast<Client*>(client));
    }
}

void CurlMulti::publishTouched()
{
    if (m_touchedClients.empty())
        return;
    bool wake = false;
    {
        const std::lock_guard guard(m_mutex);
        for (Client* client : m_touchedClients) {
            client->m_touched = false;
            client->publish();
            m_published.push_back(client);
        }
        wake = !std::exchange(m_threadWakeUpGiven, true);
    }
    m_touchedClients.clear();
    // Given while this object stands: its destructor joins this thread first. Not a posted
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
