// Times UrlConnection on the shared libcurl multi handle: N GETs with 1, 16 and 64 requests in
// flight, as the crawl's request slots keep them.
//
//   http_bench [requests] [body-bytes]
//   http_bench --urls FILE [--passes P] [--in-flight N] [--http-threads N]
//
// The first form asks a small keep-alive HTTP/1.1 responder on 127.0.0.1 inside this program
// (one thread per connection), so the figures measure the client side and the loopback, not a
// real web server. The second fetches every URL of FILE (one a line) P times over from whatever
// serves them, with the headers the crawl sends, "Connection: close" among them, so the figures
// compare with a load generator run against the same server. Both report this process's CPU
// seconds per 1,000 requests.

#include "platform/CurlMulti.h"
#include "platform/UrlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Answers every request with one prebuilt response. One thread accepts and each connection gets a
// thread of its own; the object owns all the sockets and threads and releases them only in its
// destructor, so it has to outlive the requests made to it.
class LoopbackServer {
public:
    explicit LoopbackServer(int bodyBytes)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(bodyBytes)
            + "\r\n\r\n" + QByteArray(bodyBytes, 'x'))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port in the address is zero, so bind lets the kernel pick a free one. getsockname
        // then writes the chosen port back into the same structure, in network byte order.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 256) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        // Started last, from the constructor body, because the loop uses the listener, the mutex
        // and both vectors, which all have to exist by then.
        m_accepter = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer()
    {
        // The order matters. Joining the accepter first means no socket or thread can be added
        // afterwards. The shutdown then wakes threads blocked in recv or send, which lets the
        // joins return. Descriptors are closed only after the joins, so a number cannot be reused
        // while a thread still works with it. Holding the mutex across the joins cannot deadlock,
        // as serve never takes it.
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
            // The 50 ms timeout bounds how long the destructor waits: a blocking accept would not
            // notice the stop flag until another client connected.
            if (::poll(&watch, 1, 50) <= 0)
                continue;
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                continue;
            // With Nagle's algorithm on, the short last segment of a response could be held back
            // until earlier data is acknowledged, and that delay would show up in the timings.
            const int one = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(socket);
            m_threads.emplace_back([this, socket] { serve(socket); });
        }
    }

    // Runs on the connection's own thread until the peer closes or an error occurs. It leaves the
    // socket open on return, since the destructor still has it in its list.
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
            // A blank line ends a request, and nothing else in it is examined, so this suits
            // requests without a body. One recv may bring half a header block or several: the rest
            // stays in pending until its end arrives, and each complete block gets one response.
            while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
                pending.remove(0, end + 4);
                qsizetype sent = 0;
                while (sent < m_response.size()) {
                    // send may take only part of a large body, hence the loop. MSG_NOSIGNAL turns
                    // a closed peer into an error return; otherwise SIGPIPE would end the whole
                    // benchmark.
                    const ssize_t w = ::send(socket, m_response.constData() + sent,
                        static_cast<size_t>(m_response.size() - sent), MSG_NOSIGNAL);
                    if (w <= 0)
                        return;
                    sent += w;
                }
            }
        }
    }

    // Built once and only read afterwards, so the connection threads share it without a lock.
    QByteArray m_response;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_accepter;
    // Guards the two vectors below, which the accepter fills and the destructor walks.
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

// Keeps `slots` requests in flight until `total` have ended, starting the next one from the
// finish callback as the crawl's scheduler does.
class Runner : public UrlConnectionDelegate {
public:
    Runner(std::function<UrlRequest(int)> makeRequest, int total, int slots)
        : m_makeRequest(std::move(makeRequest))
        , m_total(total)
        , m_slots(slots)
    {
    }

    void run()
    {
        // Fills the slots once; after that each ending starts its successor. With 100 requests and
        // 16 slots, 16 start here, the other 84 start from ended(), and the number in flight falls
        // only after the last has started. A total below the slot count ends this loop early.
        for (int i = 0; i < m_slots && m_started < m_total; ++i)
            startNext();
        // Sleeps until events arrive rather than spinning, which would add to the measured CPU
        // time. The counters are plain integers, so the callbacks have to run on this thread.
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
        UrlRequest request = m_makeRequest(m_started++);
        // Deleted later by Qt once it has ended.
        auto* connection = new UrlConnection(request, this, 16);
        connection->start();
    }

    void ended(UrlConnection* connection)
    {
        // Success and failure both pass through here exactly once per request, or run() would
        // miscount and stop early or wait forever.
        ++m_ended;
        // The connection is still inside its own callback at this point, so deleting it directly
        // would destroy an object in use.
        connection->deleteLater();
        if (m_started < m_total)
            startNext();
    }

    std::function<UrlRequest(int)> m_makeRequest;
    int m_total;
    int m_slots;
    int m_started = 0;
    int m_ended = 0;
    int m_failures = 0;
    qint64 m_bytes = 0;
};

// Covers user and system time of all threads in the process, so in the loopback form the
// responder's threads are counted too.
double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runAtEachConcurrency(
    const std::function<UrlRequest(int)>& makeRequest, int total, const std::vector<int>& inFlight = { 1, 16, 64 })
{
    std::printf(
        "%-10s %10s %12s %12s %10s %12s\n", "in flight", "requests", "seconds", "requests/s", "failures", "CPU s/1000");
    for (const int slots : inFlight) {
        Runner runner(makeRequest, total, slots);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        runner.run();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Deletes the finished connections while their runner still exists. This comes after the
        // elapsed time is taken but before the CPU reading, so teardown counts as CPU cost and not
        // as duration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double cpu = cpuSeconds() - cpuBefore;
        // CPU time is scaled to 1,000 requests: 2 s spent on 5,000 requests prints 0.400.
        std::printf("%-10d %10d %12.3f %12.0f %10d %12.3f\n", slots, total, seconds, total / seconds, runner.failures(),
            cpu * 1000.0 / total);
        // Shows each row as soon as it is ready even when stdout is a pipe or file, which is
        // otherwise buffered in blocks.
        std::fflush(stdout);
    }
}

// The headers a crawl request carries apart from Referer and Host, which vary per link.
UrlRequest crawlLikeRequest(const QString& url)
{
    UrlRequest request(url);
    request.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setHeader("Cache-Control", "max-age=0");
    request.setHeader("User-Agent", "Mozilla/5.0 (X11; Linux x86_64) http_bench");
    request.setHeader("Accept-Encoding", "gzip, deflate");
    request.setHeader("Connection", "close");
    return request;
}

int runUrlList(const char* path, int passes, const std::vector<int>& inFlight)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "http_bench: cannot read %s\n", path);
        return 1;
    }
    QStringList urls;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty())
            urls.append(line);
    }
    if (urls.isEmpty()) {
        std::fprintf(stderr, "http_bench: no URLs in %s\n", path);
        return 1;
    }
    const int total = int(urls.size()) * passes;
    std::printf("%d GETs with \"Connection: close\" of %lld listed URLs\n", total, static_cast<long long>(urls.size()));
    // The index wraps round the list, so passes follow one another: with 3 URLs and 2 passes,
    // requests 0 to 5 fetch entries 0, 1, 2, 0, 1, 2.
    runAtEachConcurrency([&urls](int i) { return crawlLikeRequest(urls.at(i % urls.size())); }, total, inFlight);
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--urls") == 0) {
        int passes = 1;
        std::vector<int> inFlight { 1, 16, 64 };
        // Reads name and value pairs after the file name. A last name without a value is dropped
        // and an unknown name is skipped along with its value. Text that is not a number becomes
        // 0, which passes and in-flight raise to 1.
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--passes") == 0)
                passes = std::max(1, std::atoi(argv[i + 1]));
            else if (std::strcmp(argv[i], "--in-flight") == 0)
                inFlight = { std::max(1, std::atoi(argv[i + 1])) };
            else if (std::strcmp(argv[i], "--http-threads") == 0)
                CurlMulti::setThreadCount(std::atoi(argv[i + 1]));
        }
        return runUrlList(argv[2], passes, inFlight);
    }
    const int total = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int bodyBytes = argc > 2 ? std::atoi(argv[2]) : 20000;
    LoopbackServer server(bodyBytes);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    std::printf("%d GETs of %d-byte pages from a loopback server\n", total, bodyBytes);
    runAtEachConcurrency(
        [&base](int i) {
            UrlRequest request(base + QStringLiteral("/page/%1").arg(i));
            request.setHeader("Accept", "text/html");
            request.setHeader("Accept-Encoding", "gzip, deflate");
            return request;
        },
        total);
    return 0;
}
