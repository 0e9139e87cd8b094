/*
 * Presents the sites list's visible folders to a Qt view as a two-column table and turns edits and
 * drops into calls on that list. No folder data is copied here: reads look the folder up by row,
 * and the list's folderTableChanged signal resets the model. A drag starts in mimeData, which
 * encodes the dragged rows and remembers the first. On a drop, canDropMimeData vets the target,
 * then dropMimeData decodes the payload and has the list move sites or folders.
 */
#include "sites/gui/KstvFolderTableModel.h"

#include "sites/KstvRowDragData.h"
#include "sites/KstvSitesListModel.h"
#include "views/NamedImages.h"

#include <QIcon>
#include <QMimeData>

KstvFolderTableModel::KstvFolderTableModel(KstvSitesListModel& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    // The handler takes no detail of which rows changed, so a full reset makes attached views drop
    // their indexes and read everything again.
    connect(&m_list, &KstvSitesListModel::folderTableChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int KstvFolderTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_list.visibleFolderCount();
}

int KstvFolderTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant KstvFolderTableModel::data(const QModelIndex& index, int role) const
{
    const KstvSiteFolder* folder = m_list.getNthVisibleFolder(index.row());
    if (!folder)
        return {};
    if (index.column() == FolderImage && role == Qt::DecorationRole)
        return NamedImages::icon(QStringLiteral("folderImage"));
    if (index.column() == FolderName && role == Qt::DisplayRole)
        return KstvSitesListModel::folderDisplayName(folder->name);
    // The editor starts from the stored name, not from the display form that folderDisplayName
    // makes of it.
    if (index.column() == FolderName && role == Qt::EditRole)
        return folder->name;
    return {};
}

bool KstvFolderTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != FolderName)
        return false;
    // The top level is where sites without a folder are: it keeps its empty name.
    if (const KstvSiteFolder* folder = m_list.getNthVisibleFolder(index.row()); !folder || folder->name.isEmpty())
        return false;
    m_list.renameFolder(index.row(), value.toString());
    return true;
}

Qt::ItemFlags KstvFolderTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the table itself; it needs the drop flag too, or the view would
    // refuse drops between rows and below the last one.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (!index.isValid())
        return flags;
    flags |= Qt::ItemIsDragEnabled;
    if (index.column() == FolderName)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList KstvFolderTableModel::mimeTypes() const
{
    return { KstvRowDragData::fileType, KstvRowDragData::folderType };
}

QMimeData* KstvFolderTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    // A view passes one index per selected cell, so a row can come up more than once. Cells (2,0),
    // (2,1), (0,0) and (0,1) give rows 2, 0, sorted below to 0, 2, and the source index becomes 0.
    for (const QModelIndex& index : indexes) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    // Qt declares mimeData const, hence the cast. The remembered row serves dropMimeData when the
    // payload decodes to no rows.
    const_cast<KstvFolderTableModel*>(this)->m_sourceIndex = rows.first();
    auto* mime = new QMimeData;
    mime->setData(KstvRowDragData::folderType, KstvRowDragData::encode(rows));
    return mime;
}

Qt::DropActions KstvFolderTableModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions KstvFolderTableModel::supportedDragActions() const { return Qt::MoveAction; }

namespace {

/// A drop on an item comes with row -1 and the item as parent; between rows, with the row.
KstvRowDragData::DropPosition positionOf(int row, const QModelIndex& parent)
{
    return row < 0 && parent.isValid() ? KstvRowDragData::DropPosition::OnRow : KstvRowDragData::DropPosition::AboveRow;
}

QString typeOf(const QMimeData* data)
{
    if (!data)
        return {};
    // Site rows take precedence if the data carries both formats; null or foreign data gives an
    // empty type.
    if (data->hasFormat(KstvRowDragData::fileType))
        return KstvRowDragData::fileType;
    if (data->hasFormat(KstvRowDragData::folderType))
        return KstvRowDragData::folderType;
    return {};
}

}

bool KstvFolderTableModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) const
{
    return action == Qt::MoveAction && KstvRowDragData::folderTableAccepts(typeOf(data), positionOf(row, parent));
}

bool KstvFolderTableModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QString type = typeOf(data);
    if (type == KstvRowDragData::fileType) {
        // Sites go into the folder they were dropped on, so the target is the parent's row and
        // `row` plays no part.
        for (const QString& siteId : KstvRowDragData::decodeIds(data->data(type)))
            m_list.moveSiteWithIDToFolder(siteId, parent.row());
        return true;
    }
    const QList<int> rows = KstvRowDragData::decode(data->data(type));
    if (!rows.isEmpty())
        m_sourceIndex = rows.first();
    // A negative row means no gap was hit, so the target is past the last folder: with 4 folders,
    // -1 becomes 4, while a drop between rows 1 and 2 arrives as 2.
    m_list.moveFolder(m_sourceIndex, row < 0 ? rowCount() : row);
    // The rows were already moved by the list; the view must not remove the dragged rows itself.
    return false;
}

#include "moc_KstvFolderTableModel.cpp"
