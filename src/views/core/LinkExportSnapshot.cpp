/*
 * Copies what a view displays into plain rows that can be read without the model. One recursive
 * walk serves both copying and counting, so the two agree on which rows are displayed. Columns are
 * laid out first, then each visited row adds its cells, child flag and colour.
 */
#include "views/core/LinkExportSnapshot.h"

#include <QAbstractItemModel>

namespace {

// Walks the displayed rows in display order: each row, then the rows under it when it shows them.
// `visit` answers whether to go on.
bool walkRows(const QAbstractItemModel& model, const QModelIndex& parent,
    const LinkExportSnapshot::IsExpanded& isExpanded, const std::function<bool(const QModelIndex&)>& visit)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!visit(index))
            return false;
        // An empty isExpanded treats the model as flat. A false from a nested walk is handed up,
        // so stopping under an expanded row ends the whole walk.
        if (isExpanded && model.hasChildren(index) && isExpanded(index) && !walkRows(model, index, isExpanded, visit))
            return false;
    }
    return true;
}

}

LinkExportSnapshot LinkExportSnapshot::take(const QAbstractItemModel& model, const QList<Column>& columns,
    int outlineColumn, const IsExpanded& isExpanded, int colourRole, qint64 maxRows)
{
    LinkExportSnapshot snapshot;
    QList<TableColumn> layout;
    for (const Column& column : columns) {
        // Translates a model column into a position among the exported ones: with model columns 0,
        // 3, 5 and outlineColumn 3 the result is 1. It stays -1 when that column is not exported.
        if (column.modelColumn == outlineColumn)
            snapshot.m_outlineColumn = int(layout.size());
        snapshot.m_columnByIdentifier.insert(column.column.identifier, int(layout.size()));
        TableColumn shown = column.column;
        shown.hidden = false;
        layout.append(shown);
    }
    snapshot.m_layout.setColumns(layout);
    walkRows(model, QModelIndex(), isExpanded, [&](const QModelIndex& index) {
        // Tested before copying: with maxRows 3 the fourth visit stops the walk, and with 0
        // nothing is copied.
        if (maxRows >= 0 && qint64(snapshot.m_rows.size()) >= maxRows)
            return false;
        Row row;
        // Set for a row at any depth below the top level, so deeper levels are not told apart.
        row.child = index.parent().isValid();
        row.cells.reserve(columns.size());
        for (const Column& column : columns)
            row.cells.append(model.data(index.siblingAtColumn(column.modelColumn), Qt::DisplayRole).toString());
        if (colourRole >= 0) {
            // The colour is read from the row's first column; an invalid answer leaves it unset.
            const QVariant colour = model.data(index, colourRole);
            if (colour.isValid())
                row.colour = colour.value<QColor>();
        }
        snapshot.m_rows.push_back(std::move(row));
        return true;
    });
    return snapshot;
}

qint64 LinkExportSnapshot::countRows(const QAbstractItemModel& model, const IsExpanded& isExpanded)
{
    qint64 rows = 0;
    walkRows(model, QModelIndex(), isExpanded, [&rows](const QModelIndex&) {
        ++rows;
        return true;
    });
    return rows;
}

QString LinkExportSnapshot::cellText(qint64 row, const QString& columnIdentifier) const
{
    // An unknown identifier gives a null string, but the row is not range-checked: it must be from
    // 0 to below numberOfRows().
    const auto column = m_columnByIdentifier.constFind(columnIdentifier);
    if (column == m_columnByIdentifier.constEnd())
        return QString();
    return m_rows[std::size_t(row)].cells.value(column.value());
}
