/*
 * Adapts the spelling manager's page list to a Qt table view without keeping a copy of it. Counts,
 * titles and cell texts are read from the manager at each call, and its pagesChanged signal
 * becomes a full model reset. Sorting runs the other way: the clicked column number is turned into
 * the column's identifier and the manager reorders its own list.
 */
#include "seo/spelling/gui/SpellingPagesTableModel.h"

#include "model/KstvUrl.h"
#include "seo/spelling/TrvlnSpellingManager.h"

SpellingPagesTableModel::SpellingPagesTableModel(TrvlnSpellingManager& manager, QObject* parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
{
    // A full reset makes attached views drop their indexes and their selection, so whoever wants
    // the selection kept has to set it again after modelReset.
    connect(&m_manager, &TrvlnSpellingManager::pagesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int SpellingPagesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_manager.pageRowCount();
}

int SpellingPagesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_manager.pageTableLayout().columns().size());
}

QVariant SpellingPagesTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const KstvUrl* page = m_manager.pageAtRow(index.row());
    const QList<TableColumn>& columns = m_manager.pageTableLayout().columns();
    if (!page || index.column() < 0 || index.column() >= columns.size())
        return {};
    return m_manager.pageCellText(*page, columns[index.column()].identifier);
}

QVariant SpellingPagesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QList<TableColumn>& columns = m_manager.pageTableLayout().columns();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns.size())
        return {};
    return columns[section].title;
}

void SpellingPagesTableModel::sort(int column, Qt::SortOrder order)
{
    const QList<TableColumn>& columns = m_manager.pageTableLayout().columns();
    // A header without a sort indicator reports section -1, which ends here and leaves the order
    // alone.
    if (column < 0 || column >= columns.size())
        return;
    m_manager.sortPagesBy(columns[column].identifier, order == Qt::AscendingOrder);
}

#include "moc_SpellingPagesTableModel.cpp"
