/*
 * Turns selected rows into clipboard text or target records, and answers the views' cell roles.
 * The two functions that take a row list first put it in display order with one index per row,
 * then ask the caller's occurrenceOf for each row's link and pass over rows where it gives null.
 * Nothing is kept between calls.
 */
#include "views/links/LinkSelection.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/core/ClipboardText.h"
#include "views/core/StatusColours.h"

#include <algorithm>

namespace {

// (top-level row, 0 for the row itself or 1 + child row)
std::pair<int, int> position(const QModelIndex& index)
{
    // Child row 0 under top-level row 3 gives (3, 1) and row 3 itself gives (3, 0), so the parent
    // sorts first.
    if (index.parent().isValid())
        return { index.parent().row(), index.row() + 1 };
    return { index.row(), 0 };
}

}

QModelIndexList linkRowsInDisplayOrder(const QModelIndexList& indexes)
{
    QModelIndexList rows;
    rows.reserve(indexes.size());
    for (const QModelIndex& index : indexes) {
        if (index.isValid())
            rows.append(index.siblingAtColumn(0));
    }
    std::sort(
        rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return position(a) < position(b); });
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString occurrenceCopyText(const QModelIndexList& rows, const OccurrenceOfRow& occurrenceOf)
{
    QStringList urls;
    for (const QModelIndex& row : linkRowsInDisplayOrder(rows)) {
        if (const KstvLinkInstance* occurrence = occurrenceOf(row))
            urls.append(occurrence->getLinkUrl());
    }
    return urls.isEmpty() ? QString() : ClipboardText::join(urls);
}

QList<KstvUrl*> occurrenceTargets(const QModelIndexList& rows, const OccurrenceOfRow& occurrenceOf)
{
    QList<KstvUrl*> records;
    for (const QModelIndex& row : linkRowsInDisplayOrder(rows)) {
        const KstvLinkInstance* occurrence = occurrenceOf(row);
        // Repeats are dropped by row, not by record: two selected links to the same target list
        // its record twice.
        if (occurrence && occurrence->target())
            records.append(occurrence->target());
    }
    return records;
}

QString occurrenceTargetUrl(const KstvLinkInstance* occurrence)
{
    return occurrence && occurrence->target() ? occurrence->target()->getActualLinkUrl() : QString();
}

QVariant linkCellData(int role, const LinkColumnSpec& column, const QString& text, const KstvUrl* colouredRecord,
    bool labels, const ModelSettings& display)
{
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        return linkToolTip(text);
    case LinkModelRoles::SortRole:
        return linkSortValue(column, text);
    case LinkModelRoles::LabelColourRole: {
        // A record with no colour yields an invalid QVariant, the same answer as a role not
        // handled here.
        const std::optional<QColor> colour = StatusColours::forRecord(colouredRecord, labels, display);
        return colour ? QVariant(*colour) : QVariant();
    }
    default:
        return {};
    }
}
