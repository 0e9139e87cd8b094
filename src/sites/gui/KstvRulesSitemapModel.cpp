/*
 * Presents the config manager's sitemap rules as an editable table without holding a copy. The
 * column identifiers do double duty: their order fixes the columns, and their text is the key with
 * which data and setData address the manager. The model listens to no signal, so whoever changes
 * the rules elsewhere has to call reload.
 */
#include "sites/gui/KstvRulesSitemapModel.h"

#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"

#include <iterator>

KstvRulesSitemapModel::KstvRulesSitemapModel(KstvConfigManager& manager, QObject* parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
{
}

const QStringList& KstvRulesSitemapModel::columnIdentifiers()
{
    // The titles in headerData must keep this order: column 2 reads and writes "update" and is
    // headed "Change frequency".
    static const QStringList identifiers { QStringLiteral("contains"), QStringLiteral("priority"),
        QStringLiteral("update"), QStringLiteral("match") };
    return identifiers;
}

int KstvRulesSitemapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_manager.getSitemapRules().size());
}

int KstvRulesSitemapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

bool KstvRulesSitemapModel::isMatchColumn(const QModelIndex& index) const
{
    // value() gives an empty string for a column out of range, where at() would assert, so an
    // invalid index simply counts as no match column.
    return columnIdentifiers().value(index.column()) == QLatin1String("match");
}

QVariant KstvRulesSitemapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const QVariant value = m_manager.sitemapRulesValue(index.row(), columnIdentifiers().at(index.column()));
    // The flag answers the check-state role alone, so no "true" or "false" text is drawn next to
    // the box.
    if (isMatchColumn(index))
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value.toString();
    return {};
}

QVariant KstvRulesSitemapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = { "URL contains", "Priority", "Change frequency", "Whole URL" };
    if (section < 0 || section >= int(std::size(titles)))
        return {};
    return localised(QString::fromLatin1(titles[section]));
}

Qt::ItemFlags KstvRulesSitemapModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return result;
    // A checkable cell is not editable as well, so clicking it toggles the box and opens no text
    // editor.
    return result | (isMatchColumn(index) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool KstvRulesSitemapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const bool match = isMatchColumn(index);
    if ((match && role != Qt::CheckStateRole) || (!match && role != Qt::EditRole))
        return false;
    // The value passes on unconverted: for the checkbox the manager gets a Qt::CheckState, where
    // on is 2 and off is 0.
    m_manager.setSitemapRulesValue(index.row(), columnIdentifiers().at(index.column()), value);
    Q_EMIT dataChanged(index, index);
    return true;
}

void KstvRulesSitemapModel::reload()
{
    beginResetModel();
    endResetModel();
}

#include "moc_KstvRulesSitemapModel.cpp"
