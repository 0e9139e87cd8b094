#pragma once

#include <QString>

/// Where a scan stands. One value replaces the flags a window button's title used to carry.
enum class ScanRunState {
    Idle, ///< no scan since the window opened or since its data was cleared
    Starting, ///< robots.txt and the starting page are being fetched; pausing cancels the start
    Running, ///< requests are being sent
    Paused, ///< answers of requests in flight are ignored; continuing walks the collection again
    Finished, ///< every record has a status
    Rechecking, ///< chosen records are being requested again
    Failed, ///< the start failed before anything was requested; as after a finished scan, Go starts anew
};

/// A name for traces.
QString scanRunStateName(ScanRunState state);

/// The title the Go button shows: "Go", "Pause" or "Continue" (English; the window localises).
QString goButtonTitle(ScanRunState state, bool orphanCheckRunning, bool orphanCheckPaused);
