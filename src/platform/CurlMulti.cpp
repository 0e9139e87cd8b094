#include "platform/CurlMulti.h"

#include "platform/CurlSocketWatch.h"

#include <QCoreApplication>
#include <QPointer>

#include <cassert>
#include <mutex>
#include <vector>

namespace {

// Enough for the most requests a crawl keeps in flight; more spares would only hold memory.
constexpr std::size_t spareEasyHandleLimit = 64;
constexpr std::size_t spareWatchLimit = 64;

QPointer<CurlMulti>& theInstance()
{
    static QPointer<CurlMulti> instance;
    return instance;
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
    m_spareWatches.clear();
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

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void* socketData)
{
    auto* multi = static_cast<CurlMulti*>(self);
    auto* watch = static_cast<CurlSocketWatch*>(socketData);
    if (what == CURL_POLL_REMOVE) {
        if (watch) {
            curl_multi_assign(multi->m_multi, socket, nullptr);
            --multi->m_watchedSockets;
            // Its notifiers are off before the descriptor is closed, whether kept or not.
            std::unique_ptr<CurlSocketWatch> released(watch);
            released->setEvents(false, false);
            if (multi->m_spareWatches.size() < spareWatchLimit)
                multi->m_spareWatches.push_back(std::move(released));
        }
        return 0;
    }
    if (!watch) {
        if (multi->m_spareWatches.empty()) {
            watch = new CurlSocketWatch(socket, [multi](int fd, int flags) { multi->socketActivity(fd, flags); });
        } else {
            watch = multi->m_spareWatches.back().release();
            multi->m_spareWatches.pop_back();
            watch->rebind(socket);
        }
        curl_multi_assign(multi->m_multi, socket, watch);
        ++multi->m_watchedSockets;
    }
    watch->setEvents(what == CURL_POLL_IN || what == CURL_POLL_INOUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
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
    int running = 0;
    curl_multi_socket_action(m_multi, socket, selectFlags, &running);
    takeFinishedTransfers();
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
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int remaining = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &remaining)) {
        if (message->msg == CURLMSG_DONE)
            finished.emplace_back(message->easy_handle, message->data.result);
    }
    for (const auto& [easy, result] : finished) {
        if (m_transfers.erase(easy) == 0)
            continue; // removed by an earlier client of this round
        void* client = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &client);
        curl_multi_remove_handle(m_multi, easy);
        static_cast<Client*>(client)->transferDone(result);
    }
}
