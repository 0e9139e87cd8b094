/*
 * Gives each run state its trace name and decides which moves between states are allowed. Staying
 * put and going to idle are accepted before the switch, so its cases list only the remaining
 * moves. Nothing is changed here: the caller has to ask before it moves.
 */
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
    case ScanRunState::RecheckingChosen:
        return QStringLiteral("rechecking chosen records");
    case ScanRunState::Failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumeration, which gets a null string.
    return {};
}

bool scanRunStateMayMove(ScanRunState from, ScanRunState to)
{
    using S = ScanRunState;
    if (from == to)
        return true;
    // Clearing the scan's data (and so every new scan) goes through idle from anywhere.
    if (to == S::Idle)
        return true;
    switch (from) {
    case S::Idle:
        // Finished: results that were loaded rather than scanned.
        return to == S::Starting || to == S::Failed || to == S::Finished;
    case S::Starting:
        return to == S::Running || to == S::Failed;
    case S::Running:
        return to == S::Paused || to == S::Finished;
    case S::Paused:
        // Finished: the person took the partial results.
        return to == S::Running || to == S::Finished || to == S::Rechecking;
    case S::Finished:
        return to == S::Rechecking || to == S::RecheckingChosen;
    case S::Rechecking:
        return to == S::Paused || to == S::Finished;
    // This recheck starts from a finished scan and cannot be paused; apart from idle it can only
    // end there.
    case S::RecheckingChosen:
        return to == S::Finished;
    // A failed start is left only through idle, so a retry goes Failed, Idle, Starting.
    case S::Failed:
        break;
    }
    return false;
}
