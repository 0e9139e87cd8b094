#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/core/SortState.h"
#include "views/links/LinkResultsModel.h"

#include <QAbstractTableModel>
#include <QModelIndex>

#include <type_traits>

/// What the four link models share: the view's headless rows (`Rows`: filter, options, clear and
/// sort by key), the options the cells read, and the columns of `columnSpecs()`. `ItemModel` is
/// the Qt shape the rows are shown in: `LinkTreeModel` for the outlines, `QAbstractTableModel`
/// for the flat list. A model adds its fill, its cells and what its rows open.
///
/// A template rather than a base class, since the two shapes are different Qt classes; it
/// declares no signals or slots, so the models keep their own meta-objects.
template <typename ItemModel, typename Rows> class LinkRowsModel : public ItemModel, public LinkResultsModel {
public:
    using ItemModel::ItemModel;

    void applyFilter(const LinkFilter& filter) override
    {
        resetWith([&] { m_rows.filter(filter); });
    }

    void setViewOptions(const LinkViewOptions& options) override
    {
        m_options = options;
        m_rows.setOptions(options);
    }

    void clearResults() override
    {
        resetWith([&] { m_rows.clear(); });
    }

    /// A column without a sort key keeps the order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override
    {
        const QList<LinkColumnSpec>& columns = columnSpecs();
        if (column < 0 || column >= columns.size() || columns[column].sortKey.isEmpty())
            return;
        resetWith([&] { m_rows.sortBy({ columns[column].sortKey, order == Qt::AscendingOrder }); });
    }

    /// A table's rows have no columns under them; an outline's child rows have all of them.
    int columnCount(const QModelIndex& parent = {}) const override
    {
        if (isTable && parent.isValid())
            return 0;
        return int(columnSpecs().size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        return linkColumnHeaderData(columnSpecs(), section, orientation, role);
    }

protected:
    static constexpr bool isTable = std::is_base_of_v<QAbstractTableModel, ItemModel>;

    /// Runs a change of the rows between the reset notifications the views need for it.
    template <typename Change> void resetWith(Change&& change)
    {
        this->beginResetModel();
        change();
        this->endResetModel();
    }

    /// Tells the views that every cell of the rows under `parent` may read differently now.
    void refreshRows(const QModelIndex& parent = {})
    {
        const int rows = this->rowCount(parent);
        if (rows > 0)
            Q_EMIT this->dataChanged(
                this->index(0, 0, parent), this->index(rows - 1, int(columnSpecs().size()) - 1, parent));
    }

    Rows m_rows;
    LinkViewOptions m_options;
};
