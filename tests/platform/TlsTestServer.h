#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

/// The one-page https server of the platform test data (http-tls-server.py), on 127.0.0.1 with a
/// fresh self-signed certificate for 127.0.0.1; stopped when the object goes. Every path answers
/// "secure hello", or the HTML page given.
class TlsTestServer {
public:
    /// `dataFolder` holds http-tls-server.py; `page`, when not empty, is the HTML every path answers.
    explicit TlsTestServer(const QString& dataFolder, const QByteArray& page = {})
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (openssl.isEmpty() || python.isEmpty()) {
            m_problem = QStringLiteral("openssl and python3 are needed for the https server");
            return;
        }
        QProcess make;
        make.start(openssl,
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                "-subj", "/CN=127.0.0.1", "-keyout", m_folder.filePath("key.pem"), "-out",
                m_folder.filePath("cert.pem") });
        if (!make.waitForFinished(60000) || make.exitCode() != 0) {
            m_problem = QStringLiteral("no certificate: ") + QString::fromLocal8Bit(make.readAllStandardError());
            return;
        }
        QStringList arguments { dataFolder + QStringLiteral("/http-tls-server.py"), m_folder.filePath("cert.pem"),
            m_folder.filePath("key.pem") };
        if (!page.isEmpty()) {
            QFile file(m_folder.filePath("page.html"));
            if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size()) {
                m_problem = QStringLiteral("the page could not be written");
                return;
            }
            arguments.append(file.fileName());
        }
        m_server.start(python, arguments);
        if (!m_server.waitForReadyRead(60000)) {
            m_problem = QStringLiteral("the https server did not start");
            return;
        }
        m_port = m_server.readLine().trimmed().toInt();
    }
    ~TlsTestServer()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    /// The tools it needs are missing: the test should be skipped.
    bool unavailable() const { return m_problem.startsWith(QLatin1String("openssl and python3")); }
    /// Empty when the server runs.
    const QString& problem() const { return m_problem; }
    int port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_problem;
    int m_port = 0;
};
