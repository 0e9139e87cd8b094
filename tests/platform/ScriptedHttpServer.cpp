/*
 * Answers HTTP requests on a loopback port with handlers chosen by path, so that a client can be
 * tested over real sockets. start() opens the port and the accept thread, acceptLoop() gives each
 * connection a thread of its own, and serve() reads that connection's requests in turn, records
 * them and runs the handler. The mutex guards the routes, recorded requests, sockets and threads
 * shared between them. url() needs the port that start() obtains, and stop() ends all the threads.
 */
#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// send() may take only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a peer that has gone into an error return instead of a SIGPIPE, which would end the
// process.
bool sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n
            = ::send(socket, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Whatever";
    }
}

}

// Names compare without case, as HTTP has it, and the first of several equal headers wins. A
// missing header and an empty one both give an empty value; hasHeader() tells them apart.
QByteArray ScriptedHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ScriptedHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ScriptedHttpServer::Exchange::respond(
    int status, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\n";
    // A handler that sets its own length or transfer encoding keeps it and must pass a body
    // already in that form. Otherwise the length is added, since on a connection that stays open
    // the client could not tell where the body ends.
    bool framed = false;
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0
            || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            framed = true;
    }
    if (!framed)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "\r\n";
    // A HEAD answer keeps the length of the body but not the body, whose bytes the client would
    // take for the start of the next response.
    write(request.method == "HEAD" ? head : head + body);
}

// A failed send sets m_close for good, which makes serve() end the connection after the handler
// returns.
bool ScriptedHttpServer::Exchange::write(const QByteArray& bytes)
{
    if (!sendAll(m_socket, bytes))
        m_close = true;
    return !m_close;
}

// Returns true when the whole duration has passed and false as soon as the server is stopping, so
// handlers can use it as a loop condition.
bool ScriptedHttpServer::Exchange::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_server.m_mutex);
    return !m_server.m_stopping.wait_for(lock, duration, [this] { return m_server.m_stop.load(); });
}

ScriptedHttpServer::ScriptedHttpServer() = default;

ScriptedHttpServer::~ScriptedHttpServer() { stop(); }

void ScriptedHttpServer::route(const QByteArray& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

bool ScriptedHttpServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() then reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 128) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Does nothing if the server is not running, so the destructor may follow an explicit call. It
// must not be called from a handler, whose own thread it would join.
void ScriptedHttpServer::stop()
{
    if (m_listener < 0)
        return;
    {
        // Setting the flag under the mutex leaves no gap: a new connection is either already
        // listed and shut down here, or acceptLoop() sees the flag and closes it. The shutdown
        // wakes threads blocked in recv().
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    m_stopping.notify_all();
    m_acceptThread.join();
    ::close(m_listener);
    m_listener = -1;
    // The threads are joined without the mutex, because they may still need it to record a request
    // or leave a pause.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int socket : m_sockets)
        ::close(socket);
    m_sockets.clear();
}

// Sends the given bytes, then holds the connection open in silence until the server stops, as a
// client's timeout needs.
ScriptedHttpServer::Handler ScriptedHttpServer::stallAfter(const QByteArray& head)
{
    return [head](Exchange& exchange) {
        if (!exchange.write(head))
            return;
        while (exchange.pause(std::chrono::milliseconds(50))) { }
    };
}

QString ScriptedHttpServer::url(const QString& pathAndQuery) const
{
    // The path goes in last, so an escape in it such as "%20" is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
}

QList<ScriptedHttpServer::Request> ScriptedHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedHttpServer::requestCount(const QByteArray& path) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.path == path; }));
}

void ScriptedHttpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd watch { m_listener, POLLIN, 0 };
        // The 50 ms limit lets the loop notice m_stop even when nobody connects.
        if (::poll(&watch, 1, 50) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Without this, small writes could be held back and merged, blurring the pieces and pauses
        // a handler scripts.
        const int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ++m_connectionCount;
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            ::close(socket);
            break;
        }
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

// Returns false when the connection ends or the request line has fewer than two parts. The buffer
// belongs to the connection: bytes received beyond this request stay in it for the next call.
bool ScriptedHttpServer::readRequest(int socket, QByteArray& buffer, Request& request)
{
    const auto receiveMore = [&] {
        char chunk[16384];
        const ssize_t n = ::recv(socket, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        return true;
    };
    qsizetype end;
    while ((end = buffer.indexOf("\r\n\r\n")) < 0) {
        if (!receiveMore())
            return false;
    }
    request.head = buffer.left(end + 4);
    buffer.remove(0, end + 4);
    const QList<QByteArray> lines = request.head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    request.method = requestLine[0];
    request.target = requestLine[1];
    // For "GET /a?b=1 HTTP/1.1" the target is "/a?b=1" and the path "/a", which is what routes and
    // counts go by.
    request.path
        = request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }
    // Without the header this is 0, and the request has no body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    while (buffer.size() < length) {
        if (!receiveMore())
            return false;
    }
    request.body = buffer.left(length);
    buffer.remove(0, length);
    return true;
}

void ScriptedHttpServer::serve(int socket)
{
    QByteArray buffer;
    while (!m_stop) {
        Request request;
        if (!readRequest(socket, buffer, request))
            break;
        // The handler is copied out and run without the mutex, since pause() locks it too and
        // other connections need it meanwhile. The request is recorded before it is answered, so a
        // client that has its response will find it in requests().
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
            const auto found = m_routes.find(request.path);
            if (found != m_routes.end())
                handler = found->second;
        }
        Exchange exchange(request, socket, *this);
        if (handler)
            handler(exchange);
        else
            exchange.respond(404, { { "Content-Type", "text/plain" } }, "no such path");
        if (exchange.m_close || request.header("Connection").compare("close", Qt::CaseInsensitive) == 0)
            break;
    }
    // The descriptor is closed by stop(), so that it cannot be reused while stop() may still
    // shut it down.
    ::shutdown(socket, SHUT_RDWR);
}
