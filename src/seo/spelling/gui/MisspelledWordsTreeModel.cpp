/*
 * Presents the manager's words and their pages to Qt views as a tree of two levels. It stores no
 * rows: row counts and cell texts are looked up in the manager on each call, and the internal id
 * of an index says which word a page row belongs to. Since ids are built from row positions, they
 * hold only until the words change, and wordsChanged therefore resets the whole model.
 */
#include "seo/spelling/gui/MisspelledWordsTreeModel.h"

#include "model/KstvUrl.h"
#include "seo/spelling/TrvlnSpellingManager.h"

// A page row's internal id is its word's row + 1; a word row's is 0.

MisspelledWordsTreeModel::MisspelledWordsTreeModel(TrvlnSpellingManager& manager, QObject* parent)
    : QAbstractItemModel(parent)
    , m_manager(manager)
{
    connect(&m_manager, &TrvlnSpellingManager::wordsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

QModelIndex MisspelledWordsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount gives 0 under a page row, so this check also prevents a third level.
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // Adding 1 keeps id 0 free for word rows. Pages under the word in row 3 carry id 4, and
    // parent() subtracts 1 to get back to row 3.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex MisspelledWordsTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The parent is given in column 0, the column that carries children by Qt convention.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int MisspelledWordsTreeModel::rowCount(const QModelIndex& parent) const
{
    const QStringList& words = m_manager.words();
    if (!parent.isValid())
        return int(words.size());
    // Page rows are leaves. The bounds check covers an index whose word row no longer exists.
    if (parent.internalId() != 0 || parent.row() >= words.size())
        return 0;
    return int(m_manager.getMisspelledWordDictionary().pagesFor(words[parent.row()]).size());
}

int MisspelledWordsTreeModel::columnCount(const QModelIndex&) const
{
    return int(m_manager.wordOutlineLayout().columns().size());
}

bool MisspelledWordsTreeModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() || (parent.internalId() == 0 && rowCount(parent) > 0);
}

QString MisspelledWordsTreeModel::wordOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    // Either kind of row leads to its word: a word row through its own position, a page row
    // through its id. value() gives an empty string if that position is gone.
    const int wordRow = index.internalId() == 0 ? index.row() : int(index.internalId() - 1);
    return m_manager.words().value(wordRow);
}

KstvUrl* MisspelledWordsTreeModel::pageOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    // The row of a page index is its position in the word's page list; a position outside the list
    // gives null.
    return m_manager.getMisspelledWordDictionary().pagesFor(wordOf(index)).value(index.row());
}

QVariant MisspelledWordsTreeModel::data(const QModelIndex& index, int role) const
{
    // The tooltip repeats the cell text, so a long URL can be read in a narrow column.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QList<TableColumn>& columns = m_manager.wordOutlineLayout().columns();
    if (index.column() >= columns.size())
        return {};
    const QString& identifier = columns[index.column()].identifier;
    if (index.internalId() == 0)
        return m_manager.wordCellText(wordOf(index), identifier);
    const KstvUrl* page = pageOf(index);
    return page ? m_manager.pageRowCellText(*page, identifier) : QString();
}

QVariant MisspelledWordsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QList<TableColumn>& columns = m_manager.wordOutlineLayout().columns();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns.size())
        return {};
    return columns[section].title;
}

#include "moc_MisspelledWordsTreeModel.cpp"
