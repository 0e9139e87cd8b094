#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

/// A small HTTP/1.1 server on 127.0.0.1 for tests, scripted per path.
///
/// It runs on its own threads (one per connection, keep-alive honoured), so a test may block or
/// spin the Qt event loop as it likes. Each request is recorded exactly as it arrived.
class ScriptedHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray path;
        /// Header lines in order, as sent.
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        /// The bytes from the request line to the empty line (inclusive).
        QByteArray head;

        /// First header of that name, any case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    /// One request being answered; handlers write the response through it.
    class Exchange {
    public:
        const Request& request;

        /// A whole response: status line, the headers given, "Content-Length" unless the headers
        /// name a length or a transfer coding, then the body.
        void respond(int status, const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {});
        /// Raw bytes, for responses built piece by piece; false once the client has gone.
        bool write(const QByteArray& bytes);
        /// Waits; answers false when the server is stopping (the handler should return).
        bool pause(std::chrono::milliseconds duration);
        /// Closes the connection after this exchange.
        void closeAfter() { m_close = true; }

    private:
        friend class ScriptedHttpServer;
        Exchange(const Request& r, int socket, ScriptedHttpServer& server)
            : request(r)
            , m_socket(socket)
            , m_server(server)
        {
        }
        int m_socket;
        ScriptedHttpServer& m_server;
        bool m_close = false;
    };

    using Handler = std::function<void(Exchange&)>;

    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    /// The handler for requests whose path (without query) equals `path`; others get a 404.
    void route(const QByteArray& path, Handler handler);
    /// A handler that sends `head` (status line, headers, perhaps the start of a body) and then
    /// nothing more until the server stops: a transfer that never ends.
    static Handler stallAfter(const QByteArray& head);
    /// Listens on an ephemeral port; answers false when it cannot.
    bool start();
    void stop();

    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    QString url(const QString& pathAndQuery) const;

    QList<Request> requests() const;
    int requestCount(const QByteArray& path) const;
    /// Connections accepted so far.
    int connectionCount() const { return m_connectionCount; }

private:
    void acceptLoop();
    void serve(int socket);
    bool readRequest(int socket, QByteArray& buffer, Request& request);

    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    std::map<QByteArray, Handler> m_routes;
    QList<Request> m_requests;
    std::vector<std::thread> m_threads;
    std::vector<int> m_sockets;
    std::thread m_acceptThread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connectionCount { 0 };
    int m_listener = -1;
    quint16 m_port = 0;
};
