#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace TestSupport {

/// Reads a file below the test folder's data/ directory; empty when missing.
QByteArray readTestData(const QString& folder, const QString& name);

/// Spins the Qt event loop until the predicate holds or the time is up; answers the predicate.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = std::chrono::seconds(60));

/// Gives a test program a home of its own for its whole run: HOME and the XDG config, data, cache,
/// state and runtime folders point into a fresh temporary folder, removed when the object goes, and
/// no session bus is reachable (so no keyring either). Whatever a test writes through the
/// application's paths, logs, settings and passwords included, never reaches the person's own
/// folders. Made first in every test program's main(), before any Qt object reads a path.
class TemporaryHome {
public:
    TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

/// Points XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder for the life of the object,
/// so tests never touch the user's real settings or data.
class IsolatedHome {
public:
    IsolatedHome();
    ~IsolatedHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
};

}
