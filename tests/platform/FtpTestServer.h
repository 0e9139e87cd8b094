#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// The plain FTP server of the platform test data (ftp-server.py), on 127.0.0.1 with one user
/// whose home is a fresh folder; stopped when the object goes.
class FtpTestServer {
public:
    static inline const QString userName = QStringLiteral("sitemapper");
    static inline const QString password = QStringLiteral("Zq7-hidden-pass");

    explicit FtpTestServer(const QString& dataFolder)
    {
        // The system's interpreter carries the packaged FTP library; a user's own python3 found
        // first on the path may not.
        QStringList interpreters { QStringLiteral("/usr/bin/python3") };
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            interpreters.append(onPath);
        for (const QString& python : interpreters) {
            if (!QFile::exists(python))
                continue;
            m_server.start(
                python, { dataFolder + QStringLiteral("/ftp-server.py"), m_home.path(), userName, password });
            if (m_server.waitForReadyRead(30000)) {
                m_port = m_server.readLine().trimmed().toInt();
                if (m_port > 0)
                    return;
            }
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    ~FtpTestServer()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    /// 0 when no interpreter with the FTP library could start the server.
    int port() const { return m_port; }
    QString home() const { return m_home.path(); }
    QString homePath(const QString& relative) const { return m_home.filePath(relative); }
    bool makeFolder(const QString& relative) const { return QDir(m_home.path()).mkpath(relative); }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    int m_port = 0;
};
