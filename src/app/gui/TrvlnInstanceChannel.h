#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

/// One running application per user: a second launch hands its files to the first one over a
/// local socket in the user's runtime folder (only the user can reach it, and the peer's user id
/// is checked) and then ends.
class TrvlnInstanceChannel final : public QObject {
    Q_OBJECT
public:
    explicit TrvlnInstanceChannel(QObject* parent = nullptr);
    ~TrvlnInstanceChannel() override;

    /// "$XDG_RUNTIME_DIR/tarvelin.socket", or a user-only folder in the temporary folder when the
    /// runtime folder is not set.
    static QString socketPath();
    /// Gives the files (made absolute) to a running instance; false when none answered.
    static bool handOver(const QStringList& files, const QString& path = socketPath(), int timeoutMs = 3000);

    /// Starts answering second launches; false when the socket cannot be made.
    bool listen(const QString& path = socketPath());
    QString serverPath() const;

Q_SIGNALS:
    /// A second launch asked for these files (empty: it was started without any).
    void filesReceived(const QStringList& files);

private:
    void receive(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
