#pragma once

/// What a site row's buttons and menu items ask for.
enum class KstvSiteRowAction {
    Go,
    Settings,
    ShowData,
    SinglePage,
    CheckImages,
    CheckLinkedFiles,
    CheckSpelling,
    ClearData,
    DuplicateConfig,
    SearchSite,
    ScanWithActions,
    OrphanCheck,
    Plainify,
    PageWeight,
    /// The data button while a scan is paused.
    ContinueScan,
    /// Opens (or closes and saves) the editing of the row's name and starting URL.
    EditSite,
};
