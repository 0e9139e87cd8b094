#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// The SMTP sink of the platform test data (smtp-sink.py), on 127.0.0.1; each message it takes
/// becomes a JSON record in a fresh folder. Stopped when the object goes.
class SmtpTestSink {
public:
    /// `password` not empty: the sink demands a login with it.
    explicit SmtpTestSink(const QString& dataFolder, const QString& password = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!password.isEmpty())
            environment.insert(QStringLiteral("SMTP_SINK_PASSWORD"), password);
        m_server.setProcessEnvironment(environment);
        // The system's interpreter carries the packaged SMTP library; a user's own python3 found
        // first on the path may not.
        QStringList interpreters { QStringLiteral("/usr/bin/python3") };
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            interpreters.append(onPath);
        for (const QString& python : interpreters) {
            if (!QFile::exists(python))
                continue;
            m_server.start(python, { dataFolder + QStringLiteral("/smtp-sink.py"), m_folder.path() });
            if (m_server.waitForReadyRead(30000)) {
                m_port = m_server.readLine().trimmed().toInt();
                if (m_port > 0)
                    return;
            }
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    ~SmtpTestSink()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    SmtpTestSink(const SmtpTestSink&) = delete;
    SmtpTestSink& operator=(const SmtpTestSink&) = delete;

    /// 0 when no interpreter with the SMTP library could start the sink.
    int port() const { return m_port; }

    int messageCount() const
    {
        return int(QDir(m_folder.path()).entryList({ QStringLiteral("*.json") }, QDir::Files).size());
    }

    /// The record of the `number`th message (from 1); empty when there is none.
    QJsonObject message(int number) const
    {
        QFile file(m_folder.filePath(QStringLiteral("%1.json").arg(number)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
};
