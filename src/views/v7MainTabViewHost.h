#pragma once

#include <QString>

/// What the main tab view asks of the window around it when panes are switched: the site
/// manager's steps, the task list, the scan button's action and the live-view warning. Every
/// member does nothing by default, so a test overrides only what it watches.
class v7MainTabViewHost {
public:
    virtual ~v7MainTabViewHost() = default;

    /// Deselects every row of the sites table (before the sites pane shows).
    virtual void clearSitesTableView() { }
    /// Reloads the sites table and the folder list (after the sites pane shows).
    virtual void reloadSitesData() { }
    /// Rebuilds the path bar (later, on the main loop).
    virtual void refreshPath() { }
    /// The sites pane is entered: the current row's action buttons follow the site again.
    virtual void userDidSwitchBackToSettings() { }
    /// The settings pane is left: mirrors follow, the form goes back into the current site and
    /// the sites collection is stored.
    virtual void settingsPaneLeft() { }
    /// The sites pane is left: the sites collection is stored.
    virtual void sitesPaneLeft() { }
    /// The task list of the results choice is rebuilt.
    virtual void refreshTasks() { }
    /// The scan button's action: pause, continue or start, by its title.
    virtual void goPressed() { }
    /// The live-view warning; answers whether the user went on.
    virtual bool confirmLiveView(const QString& /*title*/, const QString& /*message*/) { return true; }
};
