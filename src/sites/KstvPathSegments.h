#pragma once

#include "model/FinishAction.h"
#include "model/MainPane.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class KstvSitesListModel;

/// The segments of the main window's path bar for the window's current state.
namespace KstvPathSegments {

/// What the path bar needs to know of the window.
struct State {
    bool organiseIntoFolders = false;
    /// The folder selected in the folder table, if any.
    bool folderSelected = false;
    QString folderName;
    bool siteCurrent = false;
    QString siteName;
    /// The main pane in view.
    std::optional<MainPane> tabInView;
    FinishAction finishAction = FinishAction::PlainScan;
};

/// One segment: its title (localised, or a stored name), icon name and the pane operation of
/// the main tab view it sends.
struct Segment {
    int number = 0;
    QString title;
    /// A named image; "" for none. Segment 2 shows the current site's thumbnail instead.
    QString iconName;
    bool templateIcon = false;
    /// The slot of the main tab view, e.g. "showSites"; empty for a segment that does nothing.
    QByteArray action;
};

/// The state of a window: its list's folder mode, selected folder and current site, with the pane
/// in view and the crawl's finish action.
State windowState(KstvSitesListModel& list, std::optional<MainPane> tabInView, FinishAction finishAction);

/// The segment numbers for a state, left to right.
QList<int> numbers(const State& state);
Segment segment(int number, const State& state);
QList<Segment> segments(const State& state);

}
