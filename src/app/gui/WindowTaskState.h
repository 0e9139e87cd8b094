#pragma once

#include "views/panes/core/TaskListState.h"

class KstvConfigManager;
class KstvSettingsForm;
class TrvlnSpellingManager;
class WindowCrawlControl;
class ZozoRidazavHub;

/// Gathers what the results-choice task list shows from the window's controller, site manager
/// and spelling results, at the moment the list asks.
class WindowTaskState {
public:
    static TaskListState gather(ZozoRidazavHub& hub, const WindowCrawlControl& crawl, KstvConfigManager& manager,
        TrvlnSpellingManager& spelling);
    /// An end-of-scan action is ticked and has what it needs (a file to open, a folder to save
    /// into, an address to send to, a server to upload to).
    static bool actionsSet(const KstvSettingsForm& form);
};
