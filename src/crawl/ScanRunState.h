#pragma once

#include <QString>

/// Where a scan stands. The controller keeps one value and changes it through one transition
/// function; the flags the rest of the crawl asks about (finished, rechecking, stopped) are
/// answered from it.
enum class ScanRunState {
    Idle, ///< no scan since the window opened or since its data was cleared
    Starting, ///< robots.txt and the starting page are being fetched; pausing cancels the start
    Running, ///< requests are being sent
    Paused, ///< answers of requests in flight are ignored; continuing walks the collection again
    Finished, ///< every record has a status
    /// The bad records of a finished or paused scan are requested again by a new walk of the
    /// collection; their pages file their links as in a scan, and it ends as a scan does.
    Rechecking,
    /// Records chosen in a finished scan's results are requested again, one queue of them; the
    /// scan stays finished (its Go button too) and their pages are read without filing links.
    /// Ends back in finished once the queue is empty and nothing is in flight.
    RecheckingChosen,
    Failed, ///< the start failed before anything was requested; as after a finished scan, Go starts anew
};

/// A name for traces.
QString scanRunStateName(ScanRunState state);

/// Whether the controller may move from `from` to `to`. Staying in a state is always allowed.
bool scanRunStateMayMove(ScanRunState from, ScanRunState to);

/// The scan ran to its end: its results stand (records chosen from them may be requested again).
constexpr bool scanHasFinished(ScanRunState state)
{
    return state == ScanRunState::Finished || state == ScanRunState::RecheckingChosen;
}

/// Chosen records are being requested again: the scheduler serves their queue first, their
/// pages are read without filing links and each new status reloads the views.
constexpr bool isRecheckingChosen(ScanRunState state) { return state == ScanRunState::RecheckingChosen; }

/// The person stopped the scan: answers of requests still in flight are ignored and no request
/// goes out until it continues.
constexpr bool scanIsStopped(ScanRunState state) { return state == ScanRunState::Paused; }

/// Requests of the scan itself are being sent (not a start, nor a recheck of chosen records).
constexpr bool scanIsSending(ScanRunState state)
{
    return state == ScanRunState::Running || state == ScanRunState::Rechecking;
}

/// What a press of the Go button does, and so what it reads.
enum class GoAction {
    Start, ///< starts a new scan of the site shown
    Pause, ///< pauses the scan (or the orphan check) that runs
    Continue, ///< continues the paused scan (or orphan check)
};

/// What the Go button does in `state`; after a scan, the orphan check that follows it decides.
constexpr GoAction goButtonAction(ScanRunState state, bool orphanCheckRunning, bool orphanCheckPaused)
{
    switch (state) {
    case ScanRunState::Starting:
    case ScanRunState::Running:
    case ScanRunState::Rechecking:
        return GoAction::Pause;
    case ScanRunState::Paused:
        return GoAction::Continue;
    case ScanRunState::Finished:
    case ScanRunState::RecheckingChosen:
        if (orphanCheckRunning)
            return GoAction::Pause;
        if (orphanCheckPaused)
            return GoAction::Continue;
        return GoAction::Start;
    case ScanRunState::Idle:
    case ScanRunState::Failed:
        break;
    }
    return GoAction::Start;
}

/// The title the Go button shows for `action`: "Go", "Pause" or "Continue" (English; the window
/// localises). Only for display: what the button does is asked of the action itself.
inline QString goButtonTitle(GoAction action)
{
    switch (action) {
    case GoAction::Pause:
        return QStringLiteral("Pause");
    case GoAction::Continue:
        return QStringLiteral("Continue");
    case GoAction::Start:
        break;
    }
    return QStringLiteral("Go");
}
