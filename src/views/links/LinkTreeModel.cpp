/*
 * Builds the indexes of a two-level tree and reverses them, so a view can walk both ways with the
 * counts a subclass supplies.
 */
#include "views/links/LinkTreeModel.h"

QModelIndex LinkTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // The plus one keeps row 0's children apart from top-level rows: under row 2 the id is 3.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex LinkTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || isTopLevel(child))
        return {};
    return createIndex(topRow(child), 0, quintptr(0));
}

bool LinkTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

#include "moc_LinkTreeModel.cpp"
