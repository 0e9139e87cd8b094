#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

/// The read and write notifiers of one socket libcurl asked us to watch.
///
/// Both notifiers exist for the life of the watch; `setEvents` enables exactly the ones asked
/// for and disables the other, because a notifier left enabled on a writable socket would spin
/// the event loop. Destroying the watch disables and frees both at once, so the descriptor can
/// be watched again by a new watch as soon as the system reuses it.
class CurlSocketWatch {
public:
    /// Called with the descriptor and libcurl's CURL_CSELECT_IN or CURL_CSELECT_OUT.
    using Activity = std::function<void(int socket, int selectFlags)>;

    CurlSocketWatch(int socket, Activity activity);
    ~CurlSocketWatch();
    CurlSocketWatch(const CurlSocketWatch&) = delete;
    CurlSocketWatch& operator=(const CurlSocketWatch&) = delete;

    /// Disables both notifiers and points them at another descriptor, so a watch let go of can
    /// serve the next socket without making its notifiers again.
    void rebind(int socket);

    /// Enables the read notifier when `read`, the write notifier when `write`; disables the rest.
    void setEvents(bool read, bool write);

    int socket() const { return m_socket; }
    bool isReadEnabled() const { return m_read->isEnabled(); }
    bool isWriteEnabled() const { return m_write->isEnabled(); }

private:
    int m_socket;
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
};
