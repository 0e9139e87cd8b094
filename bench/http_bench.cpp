// Times UrlConnection on the shared libcurl multi handle: N GETs of a local server, with 1, 16
// and 64 requests in flight, as the crawl's request slots keep them.
//
//   http_bench [requests] [body-bytes]
//
// The server is a small keep-alive HTTP/1.1 responder on 127.0.0.1 inside this program (one
// thread per connection), so the figures measure the client side and the loopback, not a real
// web server.

#include "platform/UrlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class LoopbackServer {
public:
    explicit LoopbackServer(int bodyBytes)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n"
            + QByteArray(bodyBytes, 'x'))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listener, 256) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        m_accepter = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer()
    {
        m_stop = true;
        m_accepter.join();
        std::lock_guard lock(m_mutex);
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        for (std::thread& thread : m_threads)
            thread.join();
        for (int socket : m_sockets)
            ::close(socket);
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd watch { m_listener, POLLIN, 0 };
            if (::poll(&watch, 1, 50) <= 0)
                continue;
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                continue;
            const int one = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(socket);
            m_threads.emplace_back([this, socket] { serve(socket); });
        }
    }

    void serve(int socket)
    {
        QByteArray pending;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return;
            pending.append(buffer, n);
            qsizetype end;
            while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                qsizetype sent = 0;
                while (sent < m_response.size()) {
                    const ssize_t w = ::send(socket, m_response.constData() + sent, static_cast<size_t>(m_response.size() - sent), MSG_NOSIGNAL);
                    if (w <= 0)
                        return;
                    sent += w;
                }
            }
        }
    }

    QByteArray m_response;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_accepter;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

// Keeps `slots` requests in flight until `total` have ended, starting the next one from the
// finish callback as the crawl's scheduler does.
class Runner : public UrlConnectionDelegate {
public:
    Runner(QString base, int total, int slots)
        : m_base(std::move(base))
        , m_total(total)
        , m_slots(slots)
    {
    }

    void run()
    {
        for (int i = 0; i < m_slots && m_started < m_total; ++i)
            startNext();
        while (m_ended < m_total)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    int failures() const { return m_failures; }
    qint64 bytes() const { return m_bytes; }

    void didReceiveResponse(UrlConnection*, const UrlResponse&) override { }
    void didReceiveData(UrlConnection*, const QByteArray& data) override { m_bytes += data.size(); }
    void didFinishLoading(UrlConnection* connection) override { ended(connection); }
    void didFailWithError(UrlConnection* connection, const UrlError&) override
    {
        ++m_failures;
        ended(connection);
    }

private:
    void startNext()
    {
        UrlRequest request(m_base + QStringLiteral("/page/%1").arg(m_started++));
        request.setHeader("Accept", "text/html");
        request.setHeader("Accept-Encoding", "gzip, deflate");
        // Deleted later by Qt once it has ended.
        auto* connection = new UrlConnection(request, this, 16);
        connection->start();
    }

    void ended(UrlConnection* connection)
    {
        ++m_ended;
        connection->deleteLater();
        if (m_started < m_total)
            startNext();
    }

    QString m_base;
    int m_total;
    int m_slots;
    int m_started = 0;
    int m_ended = 0;
    int m_failures = 0;
    qint64 m_bytes = 0;
};

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int bodyBytes = argc > 2 ? std::atoi(argv[2]) : 20000;
    LoopbackServer server(bodyBytes);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    std::printf("%d GETs of %d-byte pages from a loopback server\n", total, bodyBytes);
    std::printf("%-10s %12s %12s %10s\n", "in flight", "seconds", "requests/s", "failures");
    for (const int slots : { 1, 16, 64 }) {
        Runner runner(base, total, slots);
        QElapsedTimer clock;
        clock.start();
        runner.run();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::printf("%-10d %12.3f %12.0f %10d\n", slots, seconds, total / seconds, runner.failures());
    }
    return 0;
}
