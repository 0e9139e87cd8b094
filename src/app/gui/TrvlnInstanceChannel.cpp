/*
 * Lets a second launch pass its file list to the instance already running, over a local socket.
 * The new process calls handOver, which writes one request and waits for a one-byte answer; the
 * running process calls listen, which wires each accepted connection to receive. Both ends share
 * one request layout, a QStringList followed by requestMagic, so a change in handOver must be
 * matched in receive.
 */
#include "app/gui/TrvlnInstanceChannel.h"

#include "platform/Log.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The request ends with this marker so the receiver knows it has all of it.
constexpr quint32 requestMagic = 0x54524c31;

// Asks the kernel through SO_PEERCRED who connected, so the answer rests on nothing the peer
// sends. A failed query counts as another user.
bool peerIsThisUser(QLocalSocket* socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

}

TrvlnInstanceChannel::TrvlnInstanceChannel(QObject* parent)
    : QObject(parent)
{
}

TrvlnInstanceChannel::~TrvlnInstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString TrvlnInstanceChannel::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A variable that is set but names no existing folder is treated like an unset one.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("tarvelin.socket"));
    // Without a runtime folder: a folder of our own that only this user may enter.
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("tarvelin-%1").arg(getuid()));
    QDir().mkpath(folder);
    struct stat info { };
    const QByteArray encoded = QFile::encodeName(folder);
    if (lstat(encoded.constData(), &info) == 0 && info.st_uid == getuid() && S_ISDIR(info.st_mode))
        chmod(encoded.constData(), S_IRWXU);
    return QDir(folder).filePath(QStringLiteral("tarvelin.socket"));
}

bool TrvlnInstanceChannel::handOver(const QStringList& files, const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    // Each of the three waits gets the full timeout: with the default 3000 ms, a slow peer can
    // hold the caller for nearly 9 seconds.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The running instance may have another working directory, so relative names are resolved
    // here: "a.html" started from /srv/web is sent as /srv/web/a.html.
    QStringList absolute;
    for (const QString& file : files)
        absolute.append(QFileInfo(file).absoluteFilePath());
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out << absolute << requestMagic;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance acknowledges once it has taken the files.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "1";
}

bool TrvlnInstanceChannel::listen(const QString& path)
{
    // Listening with user-only access puts a new socket in place of any old one, so a running
    // instance is asked first; a socket that nobody answers was left by one that crashed.
    {
        // The probe sends nothing, so the instance that accepts it emits no filesReceived.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(path);
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        Log::line(1, QStringLiteral("cannot listen for second launches: %1").arg(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // answers null.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(socket)) {
                Log::line(1, QStringLiteral("a second launch of another user was refused"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that came in before readyRead was connected may raise no further signal, so
            // they are read at once.
            if (socket->bytesAvailable() > 0)
                receive(socket);
        }
    });
    return true;
}

QString TrvlnInstanceChannel::serverPath() const { return m_server ? m_server->fullServerName() : QString(); }

void TrvlnInstanceChannel::receive(QLocalSocket* socket)
{
    // The request may arrive in pieces. When it is cut short, the failed commit puts the bytes
    // already read back, and the next readyRead starts again from the first one.
    QDataStream in(socket);
    in.startTransaction();
    QStringList files;
    quint32 magic = 0;
    in >> files >> magic;
    if (!in.commitTransaction())
        return;
    if (magic != requestMagic) {
        socket->abort();
        return;
    }
    // The answer is flushed before the signal, because slots connected directly run inside the
    // emit and could outlast the sender's timeout.
    socket->write("1");
    socket->flush();
    Q_EMIT filesReceived(files);
}

#include "moc_TrvlnInstanceChannel.cpp"
