/*
 * Reduces a selection's cell indexes to one first-column index per row, sorted by top-level row
 * with a parent ahead of its children; the indexes must come from at most two levels of one model.
 */
#include "views/links/LinkRowOrder.h"

#include <algorithm>
#include <tuple>

namespace {

// (top-level row, 0 for the row itself or 1 + child row)
std::pair<int, int> position(const QModelIndex& index)
{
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
    std::sort(rows.begin(), rows.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return position(a) < position(b); });
    // unique drops only adjacent repeats, so it has to follow the sort.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
