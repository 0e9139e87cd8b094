#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

/// Every socket libcurl asked us to watch, in one epoll set that the event loop sees as a single
/// descriptor.
///
/// A pair of QSocketNotifier per socket costs the event loop a change of its poll set at every
/// transition (connect, then read, then close, for each request of a crawl that closes its
/// connections), and with the GLib loop each change also wakes the loop through a write to its
/// event descriptor; the loop then scans every notifier on every pass, so the cost per request
/// grows with the requests in flight. Here a transition is one epoll_ctl and the loop watches one
/// descriptor whatever the number of sockets. Level-triggered, like the notifiers it replaces: a
/// socket still readable after its activity is reported again on the next pass.
class CurlSocketPoller {
public:
    /// Called with the descriptor and libcurl's CURL_CSELECT_IN, CURL_CSELECT_OUT and
    /// CURL_CSELECT_ERR flags, once per ready socket and pass.
    using Activity = std::function<void(int socket, int selectFlags)>;
    /// Called once after the activities of one pass, so the owner can act once per batch.
    using BatchEnd = std::function<void()>;

    CurlSocketPoller(Activity activity, BatchEnd batchEnd);
    ~CurlSocketPoller();
    CurlSocketPoller(const CurlSocketPoller&) = delete;
    CurlSocketPoller& operator=(const CurlSocketPoller&) = delete;

    /// Watches `socket` for reading when `read` and writing when `write`, and nothing else; a
    /// socket watched for neither stays in the set, quiet. Answers false when the system refuses.
    bool watch(int socket, bool read, bool write);
    /// Stops watching `socket` at once: no activity of it is reported after this call, even one
    /// already read in the current pass, so the descriptor may be closed and reused.
    void forget(int socket);

    /// The events asked for `socket`: CURL_CSELECT_IN and CURL_CSELECT_OUT bits, or -1 when it is
    /// not watched.
    int eventsOf(int socket) const;
    /// Sockets watched at this moment.
    int socketCount() const;

private:
    void readReadySockets();

    struct Private;
    std::unique_ptr<Private> d;
};
