#pragma once

#include <QString>

/// The main tab view of a site window as the site manager drives it: which pane shows, and the
/// switches the site actions and panels make.
class KstvMainPanes {
public:
    virtual ~KstvMainPanes() = default;

    /// The main pane identifier showing ("1" sites, "3" settings, "4" results choice, "5" scanning…).
    virtual QString tabInView() const = 0;
    virtual void showSites() = 0;
    virtual void showSettings() = 0;
    virtual void showResultsChoice() = 0;
    virtual void showScanning() = 0;
    /// Shows the sites pane and answers YES, from any pane: whether a site may be opened or
    /// created while a scan runs is the site actions' to say, and they say why not.
    virtual bool userWantsToOpenOrCreateASite() = 0;
};
