#pragma once

#include "model/MainPane.h"

#include <optional>

/// The main tab view of a site window as the site manager drives it: which pane shows, and the
/// switches the site actions and panels make.
class KstvMainPanes {
public:
    virtual ~KstvMainPanes() = default;

    /// The pane showing (none before the first is shown).
    virtual std::optional<MainPane> tabInView() const = 0;
    virtual void showSites() = 0;
    virtual void showSettings() = 0;
    virtual void showResultsChoice() = 0;
    virtual void showScanning() = 0;
    /// Shows the sites pane and answers YES, from any pane: whether a site may be opened or
    /// created while a scan runs is the site actions' to say, and they say why not.
    virtual bool userWantsToOpenOrCreateASite() = 0;
};
