#pragma once

#include "model/FinishAction.h"

#include <QMetaType>
#include <QString>

/// What opening a site settings file decided.
struct KstvOpenSettingsOutcome {
    enum class Action {
        /// No file at the path, or not a settings dictionary: nothing changed.
        Ignored,
        /// The file's id is stored: that site (as stored, not as the file says) is shown.
        SelectedStoredById,
        /// A stored site of the same name (and schedule) is shown.
        SelectedStoredByName,
        /// The file's site was new: it was added at the top and shown.
        Added,
    };

    Action action = Action::Ignored;
    /// The id of the site shown ("" when ignored).
    QString siteId;
    /// The schedule's own copy of a stored site starts a scan at once, with the end-of-scan
    /// actions; another file with a stored id scans (without them) only when the person says
    /// so; any other file just adds or selects its site.
    bool startsScan = false;
    /// What the scan is for when `startsScan`.
    FinishAction finishAction = FinishAction::PlainScan;
};
Q_DECLARE_METATYPE(KstvOpenSettingsOutcome)
