#pragma once

#include <cstdint>

/// What a scan is for and what happens when it ends. Set before a scan starts and kept after it
/// ends, so the views, the task list and a later "Perform actions" can still read it.
///
/// Stored as a signed 32-bit integer ("actionWhenFinished"): the values are that code. A code
/// not named here is kept as it is and does nothing at the end of a scan.
enum class FinishAction : std::int32_t {
    /// A plain scan: the end only tells the views that the crawl has finished.
    PlainScan = 0,
    /// Marks loaded scan data whose records were not all checked.
    LoadedUnfinishedScan = 6,
    /// The site's end-of-scan actions follow (scheduled scans and opened settings files); such
    /// a scan runs unattended and asks nobody anything.
    EndOfScanActions = 11,
    /// Set by the alert about http links on an https site: the end shows the insecure content.
    ShowInsecureContent = 14,
    /// The orphaned-page check follows the scan.
    OrphanCheck = 15,
    /// A page search: the pages matching the search terms are the result.
    PageSearch = 17,
};

/// The stored code of `action`.
constexpr std::int32_t finishActionCode(FinishAction action) { return static_cast<std::int32_t>(action); }

/// The action of a stored code. Any 32-bit value is taken as it is, so an unknown code read from
/// scan data survives being written back (and, as before, does nothing at the end).
constexpr FinishAction finishActionFromCode(std::int32_t code) { return static_cast<FinishAction>(code); }
