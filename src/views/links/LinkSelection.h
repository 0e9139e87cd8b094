#pragma once

#include "views/links/LinkColumnSpec.h"

#include <QList>
#include <QModelIndexList>
#include <QVariant>

#include <functional>
#include <optional>

class KstvLinkInstance;
class KstvUrl;
struct ModelSettings;
class QColor;

/// The selected rows of a table or a two-level outline, once each (the first column's index), in
/// the order they are shown: a top-level row, then its children.
QModelIndexList linkRowsInDisplayOrder(const QModelIndexList& indexes);

/// The link occurrence a row shows, or null for a row of another kind.
using OccurrenceOfRow = std::function<const KstvLinkInstance*(const QModelIndex&)>;

/// Copy of occurrence rows: their link URLs (one bare, several each on a line); other rows skipped.
QString occurrenceCopyText(const QModelIndexList& rows, const OccurrenceOfRow& occurrenceOf);

/// Mark as fixed and recheck of occurrence rows: their targets, in row order.
QList<KstvUrl*> occurrenceTargets(const QModelIndexList& rows, const OccurrenceOfRow& occurrenceOf);

/// What a double-click or "visit" of an occurrence row opens: its target's actual URL.
QString occurrenceTargetUrl(const KstvLinkInstance* occurrence);

/// A cell's answer for the display, tool-tip, sort and label-colour roles: `text` shown, its
/// colour that of `colouredRecord` while labels are on.
QVariant linkCellData(int role, const LinkColumnSpec& column, const QString& text, const KstvUrl* colouredRecord,
    bool labels, const ModelSettings& display);
