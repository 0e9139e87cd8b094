#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Puts the fake systemctl of the test data (fake-systemctl) first on PATH for the life of the
/// object; it records every call, and fails the calls of one verb when asked.
class FakeSystemctl {
public:
    FakeSystemctl()
        : m_oldPath(qgetenv("PATH"))
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString fake = bin + QStringLiteral("/systemctl");
        QFile::copy(QStringLiteral(TARVELIN_TEST_DATA "/fake-systemctl"), fake);
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(m_dir.filePath(QStringLiteral("empty")));
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
        qputenv("FAKE_SYSTEMCTL_LOG", QFile::encodeName(logPath()));
        qunsetenv("FAKE_SYSTEMCTL_FAIL");
    }
    ~FakeSystemctl()
    {
        qputenv("PATH", m_oldPath);
        qunsetenv("FAKE_SYSTEMCTL_LOG");
        qunsetenv("FAKE_SYSTEMCTL_FAIL");
    }
    FakeSystemctl(const FakeSystemctl&) = delete;
    FakeSystemctl& operator=(const FakeSystemctl&) = delete;

    /// One line per call, each argument in brackets: "[--user][daemon-reload]".
    QStringList calls() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearCalls() const { QFile::remove(logPath()); }

    /// Calls whose verb is `verb` fail as systemctl does without a user manager.
    void failOn(const QByteArray& verb) const { qputenv("FAKE_SYSTEMCTL_FAIL", verb); }

    /// Leaves no systemctl to be found at all.
    void removeFromPath() const { qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("empty")))); }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
