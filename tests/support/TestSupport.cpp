/*
 * Gives tests file reading, waiting on the event loop, and private home folders set through
 * environment variables. The variables belong to the whole process, so a home must be in place
 * before code reads its paths. One kind of home stays for the program's run, the other puts the
 * old values back when it goes.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

// A file that can't be opened and an empty file give the same result.
QByteArray readTestData(const QString& folder, const QString& name)
{
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!predicate()) {
        // Asks once more after the time is up, so a condition met during the last pass still
        // counts.
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

TemporaryHome::TemporaryHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/tarvelin-test-home-XXXXXX"))
{
    // Aborts at once, as going on would leave the person's own folders in use.
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary home for the tests: %s\n", qPrintable(m_dir.errorString()));
        std::abort();
    }
    const QString home = m_dir.path();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        { "XDG_CONFIG_HOME", "/.config" },
        { "XDG_DATA_HOME", "/.local/share" },
        { "XDG_CACHE_HOME", "/.cache" },
        { "XDG_STATE_HOME", "/.local/state" },
        { "XDG_RUNTIME_DIR", "/runtime" },
    };
    for (const auto& [variable, folder] : folders) {
        const QString path = home + QString::fromLatin1(folder);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    // The runtime folder must be the user's alone, or Qt refuses it.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The old values are saved in the initialisers, before the body overwrites them.
IsolatedHome::IsolatedHome()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldData(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
}

IsolatedHome::~IsolatedHome()
{
    // An unset and an empty variable both read as empty, so both end up unset.
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    if (m_oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_oldData);
}

}
