#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/links/LinkColumnSpec.h"

#include <QList>
#include <QModelIndexList>
#include <QString>

class KstvLinkInstance;
class KstvUrl;

/// The window a double-click or "Inspect" on a row opens.
enum class InspectorKind { Link, Page };

/// The record a row's inspector shows, and which inspector; no record for a row that opens none.
struct InspectTarget {
    KstvUrl* record = nullptr;
    InspectorKind kind = InspectorKind::Link;
};

/// What the results pane asks of each of the four link models beyond the item model itself.
class LinkResultsModel {
public:
    virtual ~LinkResultsModel() = default;

    virtual const QList<LinkColumnSpec>& columnSpecs() const = 0;
    /// Rebuilds the view's own rows for the search text, filter tag and bad-only box.
    virtual void applyFilter(const LinkFilter& filter) = 0;
    /// The user defaults the cells and colours read; takes effect at the next reload.
    virtual void setViewOptions(const LinkViewOptions& options) = 0;
    /// Shows nothing until the next scan's results.
    virtual void clearResults() = 0;
    /// Shows the records' current statuses and flags (after a recheck or mark as fixed).
    virtual void reloadResults() = 0;
    virtual LinkRowKind rowKind(const QModelIndex& index) const = 0;
    /// The text Copy puts on the clipboard for the selected rows, in row order: by default the
    /// link URLs of the occurrence rows among them.
    virtual QString copyText(const QModelIndexList& rows) const;
    /// The records mark as fixed and recheck act on for the selected rows: by default the targets
    /// of the occurrence rows among them.
    virtual QList<KstvUrl*> recordsForCommands(const QModelIndexList& rows) const;
    /// What a double-click or "Inspect" on a row opens: by default the link inspector of the
    /// row's record for the commands.
    virtual InspectTarget inspectTarget(const QModelIndex& index) const;
    /// The URL a double-click or "visit" opens for a row; "" for none. By default the actual URL
    /// of an occurrence row's target.
    virtual QString urlToVisit(const QModelIndex& index) const;
    /// The link occurrence a row shows; null for a row of another kind.
    virtual const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const = 0;
};
