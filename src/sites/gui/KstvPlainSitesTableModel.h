#pragma once

#include <QAbstractTableModel>

class KstvSitesListModel;

/// The plain sites table: the listed sites in columns. Rows can be dragged onto folders.
class KstvPlainSitesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Icon, Website, Url, Status, Schedule, ColumnCount };
    enum Role { SortRole = Qt::UserRole + 1 };

    explicit KstvPlainSitesTableModel(KstvSitesListModel& list, QObject* parent = nullptr);

    /// The column identifiers of the window layout ("icon", "website", "url", "status", "schedule").
    static QString identifier(Column column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    /// Drops above a row are accepted and change nothing.
    bool dropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

    /// The sites list changed: the table shows it again.
    void reload();

private:
    KstvSitesListModel& m_list;
};
