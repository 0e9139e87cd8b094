#include "platform/CurlMulti.h"

#include "platform/CurlSocketPoller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <cassert>
#include <mutex>

namespace {

// Enough for the most requests a crawl keeps in flight; more spares would only hold memory.
constexpr std::size_t spareEasyHandleLimit = 64;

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
{
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    m_poller = std::make_unique<CurlSocketPoller>(
        [this](int socket, int flags) { socketActivity(socket, flags); }, [this] { takeFinishedTransfers(); });

    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CurlMulti::timerExpired);
}

CurlMulti::~CurlMulti()
{
    // Transfers still running end without a word: their owners outlive the application object
    // only at shutdown, when nobody listens any more.
    for (CURL* easy : m_transfers)
        curl_multi_remove_handle(m_multi, easy);
    m_transfers.clear();
    m_deliveryQueue.clear();
    for (CURL* easy : m_spareEasyHandles)
        curl_easy_cleanup(easy);
    m_spareEasyHandles.clear();
    curl_multi_cleanup(m_multi);
    m_poller.reset();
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
    remove(easy);
    if (m_spareEasyHandles.size() >= spareEasyHandleLimit) {
        curl_easy_cleanup(easy);
        return;
    }
    // The reset frees the strings and lists the handle was given and restores every default;
    // connections and the DNS cache belong to the multi handle, not to this one.
    curl_easy_reset(easy);
    m_spareEasyHandles.push_back(easy);
}

int CurlMulti::watchedSocketCount() const
{
    return m_poller->socketCount();
}

bool CurlMulti::add(CURL* easy, Client* client)
{
    curl_easy_setopt(easy, CURLOPT_PRIVATE, client);
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return false;
    m_transfers.insert(easy);
    return true;
}

void CurlMulti::remove(CURL* easy)
{
    if (m_transfers.erase(easy) == 0)
        return;
    curl_multi_remove_handle(m_multi, easy);
}

void CurlMulti::requestDelivery(Client* client)
{
    m_deliveryQueue.emplace_back(client, m_deliveryRequests++);
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    QCoreApplication::postEvent(this, new QEvent(deliveryEventType()));
}

void CurlMulti::cancelDelivery(Client* client)
{
    std::erase_if(m_deliveryQueue, [client](const auto& entry) { return entry.first == client; });
}

void CurlMulti::customEvent(QEvent* event)
{
    if (event->type() == deliveryEventType())
        deliverQueued();
}

void CurlMulti::deliverQueued()
{
    m_deliveryPosted = false;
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

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    auto* multi = static_cast<CurlMulti*>(self);
    if (what == CURL_POLL_REMOVE) {
        // Off before libcurl closes the descriptor, which the system may hand out again at once.
        multi->m_poller->forget(socket);
        return 0;
    }
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    // A socket that cannot be watched would hang its transfer; -1 makes libcurl fail it.
    return multi->m_poller->watch(socket, read, write) ? 0 : -1;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self)
{
    auto* multi = static_cast<CurlMulti*>(self);
    if (timeoutMs < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(static_cast<int>(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlMulti::socketActivity(int socket, int selectFlags)
{
    // The finished transfers are taken once the poller has run every ready socket of its pass.
    int running = 0;
    curl_multi_socket_action(m_multi, socket, selectFlags, &running);
}

void CurlMulti::timerExpired()
{
    int running = 0;
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    takeFinishedTransfers();
}

void CurlMulti::takeFinishedTransfers()
{
    // Collect first: a client may add or remove transfers, which must not happen while libcurl
    // hands out its message queue.
    m_finished.clear();
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &remaining)) {
        if (message->msg == CURLMSG_DONE)
            m_finished.emplace_back(message->easy_handle, message->data.result);
    }
    for (const auto& [easy, result] : m_finished) {
        if (m_transfers.erase(easy) == 0)
            continue; // removed by an earlier client of this round
        void* client = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
        curl_multi_remove_handle(m_multi, easy);
        static_cast<Client*>(client)->transferDone(result);
    }
}

#include "moc_CurlMulti.cpp"
