/*
 * Broadcasts the progress as a D-Bus signal that names the application by its desktop entry;
 * nothing waits for an answer.
 */
#include "app/gui/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace TaskbarProgress {

void show(double fraction)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/tarvelin"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const bool visible = fraction >= 0;
    // The value is clamped even when hidden: -1 sends 0.0 with "progress-visible" false, 1.5 sends
    // 1.0 with it true.
    const QVariantMap properties { { QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0) },
        { QStringLiteral("progress-visible"), visible } };
    signal << QStringLiteral("application://tarvelin.desktop") << properties;
    bus.send(signal);
}

}
