/*
 * Shows the listed sites as rows of a table that cannot be edited, reading cells from the sites
 * list on request and keeping no copy. data fetches the site's map and derives a thumbnail, a text
 * or a sort value from it, and the list's refresh signal resets the model. Dragged rows travel as
 * site IDs rather than row numbers, so the payload does not depend on the order of this table.
 */
#include "sites/gui/KstvPlainSitesTableModel.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvRowDragData.h"
#include "sites/KstvSiteRowTexts.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesListModel.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QSize>

KstvPlainSitesTableModel::KstvPlainSitesTableModel(KstvSitesListModel& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    connect(&m_list, &KstvSitesListModel::sitesTableNeedsRefresh, this, &KstvPlainSitesTableModel::reload);
}

QString KstvPlainSitesTableModel::identifier(Column column)
{
    // There is no default case, so the compiler can warn when a new column lacks an identifier.
    // ColumnCount is not a real column and gives an empty string.
    switch (column) {
    case Icon:
        return QStringLiteral("icon");
    case Website:
        return QStringLiteral("website");
    case Url:
        return QStringLiteral("url");
    case Status:
        return QStringLiteral("status");
    case Schedule:
        return QStringLiteral("schedule");
    case ColumnCount:
        break;
    }
    return {};
}

void KstvPlainSitesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int KstvPlainSitesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.rowCount();
}

int KstvPlainSitesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KstvPlainSitesTableModel::data(const QModelIndex& index, int role) const
{
    const QVariantMap site = m_list.siteAt(index.row());
    if (site.isEmpty())
        return {};
    // Answered before the column is looked at, so every cell of a row asks for the same height. A
    // setting of 64.7 gives a height of 64, a missing one 136; the width of -1 leaves the width
    // open.
    if (role == Qt::SizeHintRole) {
        const Defaults& defaults = m_list.manager().defaults();
        const QVariant size = defaults.object(QStringLiteral("sitesTableIconSize"));
        return QSize(-1, size.isValid() ? int(defaults.real(QStringLiteral("sitesTableIconSize"))) : 136);
    }
    if (index.column() == Icon) {
        if (role != Qt::DecorationRole)
            return {};
        const KstvConfigManager::Thumbnail thumbnail = m_list.manager().getThumbForFile(site);
        // A thumbnail file that does not exist gives an empty variant, not a null pixmap.
        return QFileInfo::exists(thumbnail.file) ? QVariant(QPixmap(thumbnail.file)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    switch (Column(index.column())) {
    case Website:
        return site.value(QStringLiteral("name")).toString();
    case Url:
        return site.value(QStringLiteral("startingUrl")).toString();
    case Status:
        // Sorting goes by the stored date stamp, as the displayed status text would sort
        // alphabetically. The other text columns answer both roles with the same text.
        if (role == SortRole)
            return site.value(QStringLiteral("dateStamp"));
        return KstvSiteRowTexts::statusColumn(site);
    case Schedule:
        return KstvSiteRowTexts::scheduleLine(site);
    case Icon:
    case ColumnCount:
        break;
    }
    return {};
}

QVariant KstvPlainSitesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One title per column, in the order of the Column enum; the icon column has none. The range
    // check below keeps a foreign section from reading past the array.
    static const char* const titles[] = { "", "Website", "Starting URL", "Status", "Schedule" };
    return section >= 0 && section < ColumnCount ? localised(QString::fromLatin1(titles[section])) : QString();
}

Qt::ItemFlags KstvPlainSitesTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList KstvPlainSitesTableModel::mimeTypes() const { return { KstvRowDragData::fileType }; }

QMimeData* KstvPlainSitesTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    // A fully selected row arrives as five indexes, one per column, yet its ID may appear only
    // once. After sorting, the IDs go out in table order, whatever the order of selection.
    for (const QModelIndex& index : indexes) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (int row : std::as_const(rows))
        ids.append(KstvSiteSettings::idOf(m_list.siteAt(row)));
    auto* mime = new QMimeData;
    mime->setData(KstvRowDragData::fileType, KstvRowDragData::encodeIds(ids));
    return mime;
}

bool KstvPlainSitesTableModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    // Accepted so the drag ends quietly; the order of the sites is the sort key's, not the user's.
    return false;
}

#include "moc_KstvPlainSitesTableModel.cpp"
