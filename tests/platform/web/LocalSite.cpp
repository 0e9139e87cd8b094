/*
 * Answers HTTP requests on a loopback port from a table of prepared pages. Each new connection is
 * wired to readRequest, which gathers bytes per socket until the header block is complete, logs
 * the request, then writes one response and closes. It all runs on the event loop, so a test has
 * to spin that loop for anything to be served.
 */
#include "LocalSite.h"

#include <QTcpSocket>

LocalSite::LocalSite()
{
    // No port is given, so the system picks a free one; url() reads it back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalSite::~LocalSite() = default;

QString LocalSite::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

int LocalSite::countOf(const QByteArray& path) const
{
    int count = 0;
    for (const Request& request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void LocalSite::readRequest(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // `lines` holds copies, so the entry can go; `buffer` refers into the hash and must not be
    // used after this.
    m_buffers.remove(socket);
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.path = requestLine.value(1);
    // "/a?x=1" is logged and looked up as "/a".
    if (const qsizetype query = request.path.indexOf('?'); query >= 0)
        request.path.truncate(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    const auto found = m_pages.constFind(request.path);
    const Page answer = found != m_pages.constEnd() ? *found : LocalSite::page("not here", "text/plain", 404);
    // The request is already logged here, so countOf() includes a page that hangs.
    if (answer.hang)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
    response += "Content-Type: " + answer.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const QByteArray& header : answer.headers)
        response += header + "\r\n";
    response += "\r\n" + answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}
