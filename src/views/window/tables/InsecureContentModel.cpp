/*
 * Presents entries and their offending URLs as a two-level tree. Filling the model stores the
 * entries and extracts their URLs into a parallel list, and the index functions then encode the
 * level and the owning entry in the internal id. Cell text is found by turning an index back into
 * an entry or URL item and asking the row rules for its column.
 */
#include "views/window/tables/InsecureContentModel.h"

#include "platform/Localiser.h"

namespace {

const QString& identifierOf(int column)
{
    return column == InsecureContentModel::Url ? InsecureContentRows::urlColumn : InsecureContentRows::commentColumn;
}

}

void InsecureContentModel::setEntries(QList<QVariantMap> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_urls.clear();
    m_urls.reserve(m_entries.size());
    // Both lists must stay the same length and order, since an entry's row is also the position of
    // its URLs. They change together inside the reset, so views never see one without the other.
    for (const QVariantMap& entry : std::as_const(m_entries))
        m_urls.append(InsecureContentRows::offendingUrls(entry));
    endResetModel();
}

InsecureContentRows::Item InsecureContentModel::itemAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0)
        return InsecureContentRows::Item::ofEntry(m_entries.value(index.row()));
    // Internal id 3 means the URL belongs to entry 2. The value() calls yield an empty item
    // instead of reading out of range.
    const int entry = int(index.internalId() - 1);
    return InsecureContentRows::Item::ofUrl(m_urls.value(entry).value(index.row()));
}

QModelIndex InsecureContentModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // A URL row has a non-zero internal id and is refused as a parent, which limits the tree to
    // two levels.
    if (parent.internalId() != 0 || parent.row() >= m_urls.size() || row >= m_urls[parent.row()].size())
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex InsecureContentModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The id minus one restores the entry's row, and column 0 matches the only column that reports
    // children.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int InsecureContentModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_entries.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_urls.value(parent.row()).size());
}

int InsecureContentModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool InsecureContentModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_entries.isEmpty();
    // Unlike rowCount(), this answers true for an entry with no URLs, so such an entry has an
    // expander but opens to nothing.
    return parent.internalId() == 0 && parent.column() == 0;
}

QVariant InsecureContentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QString text = InsecureContentRows::cellText(itemAt(index), identifierOf(index.column()));
    // Tool tips would read markup in crawled addresses.
    return role == Qt::ToolTipRole ? QVariant(text.toHtmlEscaped()) : QVariant(text);
}

QVariant InsecureContentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Url ? localised(QStringLiteral("URL")) : localised(QStringLiteral("Explanation"));
}

#include "moc_InsecureContentModel.cpp"
