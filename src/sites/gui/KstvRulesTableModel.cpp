/*
 * Presents the manager's blacklist rules as a table in which only the search string can be edited.
 * Cells are read by row and column identifier, and an edit goes back by row number. The model
 * watches no signal, so reload must be called after the rules change elsewhere.
 */
#include "sites/gui/KstvRulesTableModel.h"

#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"

#include <iterator>

KstvRulesTableModel::KstvRulesTableModel(KstvConfigManager& manager, QObject* parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
{
}

const QStringList& KstvRulesTableModel::columnIdentifiers()
{
    // The order sets the columns and must agree with the titles in headerData; the texts are also
    // the keys that blacklistRulesValue is asked for.
    static const QStringList identifiers { QStringLiteral("rulename"), QStringLiteral("scope"),
        QStringLiteral("searchstring") };
    return identifiers;
}

int KstvRulesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_manager.blacklistRulesRowCount();
}

int KstvRulesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant KstvRulesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_manager.blacklistRulesValue(index.row(), columnIdentifiers().at(index.column()));
}

QVariant KstvRulesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = { "Rule", "Applies to", "Text" };
    if (section < 0 || section >= int(std::size(titles)))
        return {};
    return localised(QString::fromLatin1(titles[section]));
}

Qt::ItemFlags KstvRulesTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && columnIdentifiers().value(index.column()) == QLatin1String("searchstring"))
        result |= Qt::ItemIsEditable;
    return result;
}

bool KstvRulesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // This repeats the condition in flags, as setData can be called without a view, and also turns
    // away a row for which the manager has no rule.
    if (role != Qt::EditRole || !index.isValid()
        || columnIdentifiers().value(index.column()) != QLatin1String("searchstring")
        || !m_manager.blacklistRuleAtIndex(index.row()))
        return false;
    m_manager.editBlacklistRule(index.row(), value.toString());
    // A full reset has the view read all rows again after the edit. It also invalidates `index`,
    // which must not be used after this point.
    reload();
    return true;
}

void KstvRulesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

#include "moc_KstvRulesTableModel.cpp"
