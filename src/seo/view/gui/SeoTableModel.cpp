/*
 * Presents one of the manager's tables to a Qt view without storing any rows. Counts, cells and
 * headers are read from the manager at each call, and its signals tell the view when to read
 * again. Sorting goes the other way: the model passes the column's identifier to the manager,
 * which owns the row order.
 */
#include "seo/view/gui/SeoTableModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

SeoTableModel::SeoTableModel(SEOManager& manager, SEOManager::Table table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
    , m_table(table)
{
    if (table == SEOManager::Table::Images) {
        connect(&m_manager, &SEOManager::imagesChanged, this, &SeoTableModel::reset);
        return;
    }
    connect(&m_manager, &SEOManager::pagesChanged, this, &SeoTableModel::reset);
    connect(&m_manager, &SEOManager::cellsChanged, this, [this] {
        // An empty table has no last row, and index(-1, …) would give an invalid range.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::DisplayRole });
    });
}

// There is no stored data to change between the two calls; the pair makes the view drop its
// selection and old indexes and ask again.
void SeoTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

// The pointer leads into the manager's layout, so use it at once: replacing the columns, as the
// pane does after a chooser change, may invalidate it.
const TableColumn* SeoTableModel::columnAt(int section) const
{
    const QList<TableColumn>& columns = m_manager.layout(m_table).columns();
    return section >= 0 && section < columns.size() ? &columns[section] : nullptr;
}

int SeoTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a flat table have no children, so a valid parent counts none.
    if (parent.isValid())
        return 0;
    return m_table == SEOManager::Table::Images ? m_manager.imageRowCount() : m_manager.pageRowCount();
}

int SeoTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_manager.layout(m_table).columns().size());
}

QVariant SeoTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const TableColumn* column = columnAt(index.column());
    if (!column)
        return {};
    QString text;
    if (m_table == SEOManager::Table::Images) {
        const KstvLinkInstance* image = m_manager.getnthVisibleImage(index.row());
        if (!image)
            return {};
        text = SEOManager::imageCellText(*image, column->identifier);
    } else {
        const KstvUrl* page = m_manager.pageAtRow(index.row());
        if (!page)
            return {};
        text = m_manager.pageCellText(*page, column->identifier);
    }
    // Tool tips read markup; crawled texts must show as they are.
    return role == Qt::ToolTipRole ? QVariant(text.toHtmlEscaped()) : QVariant(text);
}

QVariant SeoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TableColumn* column = columnAt(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !column)
        return {};
    return column->title;
}

// Section -1, the header's state without a sort arrow, has no column and leaves the order as it
// is.
void SeoTableModel::sort(int column, Qt::SortOrder order)
{
    if (const TableColumn* spec = columnAt(column))
        m_manager.sortTable(m_table, spec->identifier, order == Qt::AscendingOrder);
}

#include "moc_SeoTableModel.cpp"
