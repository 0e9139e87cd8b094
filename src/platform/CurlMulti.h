#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

class CurlSocketPoller;

/// The one libcurl multi handle of the main thread, driven by the Qt event loop.
///
/// libcurl tells us which sockets to watch (CURLMOPT_SOCKETFUNCTION) and when to call it back
/// (CURLMOPT_TIMERFUNCTION); socket activity and the timer call curl_multi_socket_action.
/// Neither callback calls libcurl: a zero time-out runs on the next pass of the loop. After
/// every pass of socket actions the finished transfers are taken off the multi handle and their
/// clients told, outside any libcurl callback.
///
/// Clients deliver what libcurl gave them from the event loop, never from inside libcurl; they
/// ask for it with `requestDelivery`, and all the clients that asked during one pass of socket
/// actions are served by one queued event, in the order they asked.
class CurlMulti : public QObject {
    Q_OBJECT

public:
    /// The owner of one easy handle.
    class Client {
    public:
        /// Called from the event loop after the easy handle has been removed from the multi
        /// handle; `result` is the transfer's CURLcode. The easy handle may be reused at once.
        /// Must not call the client's delegate: delivery comes later, from `deliver`.
        virtual void transferDone(CURLcode result) = 0;
        /// Called from the event loop, once per `requestDelivery`, outside any libcurl callback.
        virtual void deliver() = 0;

    protected:
        ~Client() = default;
    };

    /// The instance of the main thread, made on first use as a child of the application object.
    static CurlMulti& instance();
    /// The instance when it exists (it is gone once the application object is destroyed).
    static CurlMulti* existingInstance();

    ~CurlMulti() override;

    /// Adds a configured easy handle and points its CURLOPT_PRIVATE at the client, which hears
    /// of the transfer's end unless it is removed first. Answers false when libcurl refuses it.
    bool add(CURL* easy, Client* client);
    /// Takes a transfer off the multi handle before it has ended; its client hears nothing.
    void remove(CURL* easy);

    /// Queues the client for one call of `deliver` from the event loop. A client already queued
    /// stays where it is.
    void requestDelivery(Client* client);
    /// Takes the client out of the delivery queue (it is going away).
    void cancelDelivery(Client* client);

    /// An easy handle with every option at its default: a spare one when there is one, else new.
    /// Null only when libcurl cannot make one.
    CURL* takeEasyHandle();
    /// Takes back an easy handle that is in no transfer, for a later request. Its options are
    /// reset at once, so nothing of this request (credentials, headers, body) stays in it.
    void recycleEasyHandle(CURL* easy);
    /// Easy handles kept for later requests.
    int spareEasyHandleCount() const { return static_cast<int>(m_spareEasyHandles.size()); }

    /// Transfers added and not yet ended or removed.
    int transferCount() const { return static_cast<int>(m_transfers.size()); }
    /// Sockets libcurl has asked us to watch at this moment.
    int watchedSocketCount() const;

protected:
    void customEvent(QEvent* event) override;

private:
    explicit CurlMulti(QObject* parent);

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void socketActivity(int socket, int selectFlags);
    void timerExpired();
    void takeFinishedTransfers();
    void deliverQueued();

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    std::unique_ptr<CurlSocketPoller> m_poller;
    std::unordered_set<CURL*> m_transfers;
    // Making an easy handle costs several allocations and libcurl's setup of its defaults; a
    // crawl makes one per request, so handles of ended requests are kept for the next ones.
    std::vector<CURL*> m_spareEasyHandles;
    // Clients waiting for `deliver`, each with the number of its request: one queued event
    // serves those that asked before it ran; the rest wait for the next one.
    std::deque<std::pair<Client*, quint64>> m_deliveryQueue;
    quint64 m_deliveryRequests = 0;
    bool m_deliveryPosted = false;
    std::vector<std::pair<CURL*, CURLcode>> m_finished;
};
