#pragma once

#include <QObject>

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class MainWakeUp;
class QEvent;

/// The process's libcurl multi handles, each driven by a thread of its own.
///
/// A crawl closes its connection after every request, so most of the HTTP work is opening,
/// writing, reading and closing sockets, with the kernel's side of each. On the main thread that
/// work competed with filing the pages; here it runs on HTTP threads. One thread saturates
/// before a local server does, so a machine with cores to spare gets several, each owning one
/// multi handle and every easy handle while it is added there; a new transfer goes to the thread
/// with the fewest.
///
/// Hand-overs: the main thread configures an easy handle, then `add` queues it for an HTTP
/// thread; libcurl's callbacks run on that thread and must only record what they saw into the
/// client, marking it with `touch`. After each pass the thread calls `publish` on every client it
/// touched, under `lock()`, and gives at most one wake-up to the main thread (none when one is
/// already waiting), which then calls `deliver` on those clients in the order they were
/// published. The handle comes back to the main thread after `transferDone` has been published,
/// or once `remove` has returned.
///
/// A client run by a blocking caller delivers to itself instead: its own thread (any thread, with
/// or without an event loop) adds and removes its transfer, and its `publish` wakes that thread;
/// it is never queued for the main thread. What is said above of the main thread then holds for
/// the client's thread.
class CurlMulti : public QObject {
    Q_OBJECT

    // One HTTP thread with its multi handle.
    struct Lane;

public:
    /// The owner of one easy handle.
    class Client {
    public:
        /// HTTP thread, before the handle joins the multi handle: sets every option of the
        /// transfer, starting from whatever the handle last held.
        virtual void configure(CURL* easy) = 0;
        /// HTTP thread: the transfer has ended and its easy handle is off the multi handle;
        /// `result` is the transfer's CURLcode. Record it; the main thread reads it after the
        /// next `publish`. Must not call the client's delegate.
        virtual void transferDone(CURLcode result) = 0;
        /// HTTP thread, under `lock()`: hand what this pass recorded to the main thread.
        virtual void publish() = 0;
        /// Main thread, from the event loop, outside any libcurl call.
        virtual void deliver() = 0;

    protected:
        ~Client() = default;
        /// Before the first `add`: the client's own thread takes what it publishes (`publish`
        /// must then wake that thread), and the main thread never calls `deliver`.
        void setDeliversItself(bool on) { m_deliversItself = on; }

    private:
        friend class CurlMulti;
        bool m_deliversItself = false;
        // The thread of the transfer: set by `add` before the hand-over.
        Lane* m_lane = nullptr;
        // Touched in the pass running now; read and written by the HTTP thread only.
        bool m_touched = false;
    };

    /// The instance, made on first use (from any thread) and destroyed with the application
    /// object, which must exist.
    static CurlMulti& instance();
    /// How many HTTP threads the instance starts with, before it is made: 0 (the default) lets
    /// the number of cores decide.
    static void setThreadCount(int count);
    /// The instance when it exists (it is gone once the application object is destroyed).
    static CurlMulti* existingInstance();

    ~CurlMulti() override;

    /// Main thread (a self-delivering client's own thread): hands an easy handle to an HTTP thread, which has the
    /// client configure it, points its CURLOPT_PRIVATE at the client and starts the transfer; the client hears of its
    /// end unless it is removed first. When libcurl refuses the handle, the client hears of it as a failed transfer.
    void add(CURL* easy, Client* client);
    /// Main thread (a self-delivering client's own thread): takes the client's transfer off its multi handle before it
    /// has ended and waits until the HTTP thread has let go of it; after this the client hears nothing more of it from
    /// the HTTP thread, and what it had published stays for the client to drop.
    void remove(CURL* easy, Client* client);

    /// The number of HTTP threads.
    int threadCount() const { return static_cast<int>(m_lanes.size()); }

    /// HTTP thread, from inside a libcurl callback of `client`: it recorded something.
    void touch(Client* client);
    /// Guards what the clients publish.
    std::mutex& lock() { return m_mutex; }

    /// Main thread: queues the client for one call of `deliver` from the event loop.
    void requestDelivery(Client* client);
    /// Main thread: takes the client out of every delivery queue (it is going away).
    void cancelDelivery(Client* client);

    /// An easy handle for `add`: a spare one when there is one, else new; the client's
    /// `configure` resets it. Null only when libcurl cannot make one.
    CURL* takeEasyHandle();
    /// Takes back an easy handle that is in no transfer, for a later request. One that carried
    /// secrets (credentials, a body, a password in its URL) is reset at once, so none of it
    /// stays in the spare; the others are reset by the next `configure`, on an HTTP thread.
    void recycleEasyHandle(CURL* easy, bool carriedSecrets);

protected:
    void customEvent(QEvent* event) override;

private:
    explicit CurlMulti(QObject* parent);

    struct Command {
        CURL* easy;
        // Null for a removal.
        Client* client;
    };

    void run(Lane& lane);
    /// Any thread: ends the lane thread's wait for sockets, now or as soon as it starts waiting.
    static void wakeLane(Lane& lane);
    void runCommands(Lane& lane, std::vector<Command>& commands);
    void takeFinishedTransfers(Lane& lane);
    void publishTouched(Lane& lane);
    void postWakeUpLocked(std::unique_ptr<QEvent>& wakeUp);
    void deliverQueued();
    void makeThreadWakeUp();
    /// At destruction: a self-delivering client whose transfer never ends hears that it failed,
    /// so the thread waiting for it does not wait for ever.
    void abandon(CURL* easy, Client* client);

    std::vector<std::unique_ptr<Lane>> m_lanes;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    // Clients the HTTP threads published for, in the order they did.
    std::vector<Client*> m_published;
    // An HTTP thread has woken the main thread for what it published, and that wake-up has not
    // been taken yet.
    bool m_threadWakeUpGiven = false;
    // Deliveries the main thread asks for itself: a posted event, so they keep their place among
    // the loop's other events. Made ahead for the next request.
    bool m_wakeUpPosted = false;
    std::unique_ptr<QEvent> m_spareWakeUp;
    // How the HTTP threads wake the main thread. Made on the main thread, with the instance or,
    // when another thread made that, before the first client the main thread adds.
    std::unique_ptr<MainWakeUp> m_threadWakeUp;

    // Main thread only. Clients waiting for `deliver`, each with the number of its request: one
    // event serves those that asked before it ran; the rest wait for the next one.
    std::deque<std::pair<Client*, quint64>> m_deliveryQueue;
    quint64 m_deliveryRequests = 0;
    // Making an easy handle costs several allocations and libcurl's setup of its defaults; a
    // crawl makes one per request, so handles of ended requests are kept for the next ones.
    std::vector<CURL*> m_spareEasyHandles;
};
