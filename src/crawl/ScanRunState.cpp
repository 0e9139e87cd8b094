#include "crawl/ScanRunState.h"

QString scanRunStateName(ScanRunState state)
{
    switch (state) {
    case ScanRunState::Idle:
        return QStringLiteral("idle");
    case ScanRunState::Starting:
        return QStringLiteral("starting");
    case ScanRunState::Running:
        return QStringLiteral("running");
    case ScanRunState::Paused:
        return QStringLiteral("paused");
    case ScanRunState::Finished:
        return QStringLiteral("finished");
    case ScanRunState::Rechecking:
        return QStringLiteral("rechecking");
    case ScanRunState::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString goButtonTitle(ScanRunState state, bool orphanCheckRunning, bool orphanCheckPaused)
{
    switch (state) {
    case ScanRunState::Starting:
    case ScanRunState::Running:
    case ScanRunState::Rechecking:
        return QStringLiteral("Pause");
    case ScanRunState::Paused:
        return QStringLiteral("Continue");
    case ScanRunState::Finished:
        if (orphanCheckRunning)
            return QStringLiteral("Pause");
        if (orphanCheckPaused)
            return QStringLiteral("Continue");
        return QStringLiteral("Go");
    case ScanRunState::Idle:
    case ScanRunState::Failed:
        break;
    }
    return QStringLiteral("Go");
}
