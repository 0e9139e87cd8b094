#pragma once

#include <QAbstractTableModel>

class KstvSitesListModel;

/// The folder table: one row per visible folder. Folder names are edited in place; sites are
/// dropped on a folder row and folders between rows.
class KstvFolderTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FolderImage, FolderName, ColumnCount };

    explicit KstvFolderTableModel(KstvSitesListModel& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

    /// Drag sources that are not this model (the sites table's rows) report here where the drag began.
    void setSourceIndex(int row) { m_sourceIndex = row; }

private:
    KstvSitesListModel& m_list;
    int m_sourceIndex = 0;
};
