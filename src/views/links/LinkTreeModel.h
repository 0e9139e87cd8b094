#pragma once

#include <QAbstractItemModel>

/// The two-level outlines of the link views (records, pages or status groups, each with link rows
/// under it). A top-level row's index has internal id 0; a child row's holds its parent's row
/// plus one, so finding a parent needs no look-up.
class LinkTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

protected:
    static bool isTopLevel(const QModelIndex& index) { return index.internalId() == 0; }
    /// The top-level row of a row: its own, or its parent's.
    static int topRow(const QModelIndex& index)
    {
        return isTopLevel(index) ? index.row() : int(index.internalId() - 1);
    }
    /// Whether `parent` is a top-level row's first column, the only index with children.
    static bool canHaveChildren(const QModelIndex& parent)
    {
        return parent.isValid() && isTopLevel(parent) && parent.column() == 0;
    }
};
