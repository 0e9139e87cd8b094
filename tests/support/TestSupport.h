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
