#pragma once

#include "views/core/FlatRows.h"
#include "views/links/LinkResultsModel.h"

#include <QAbstractTableModel>

class OccurrenceSource;

/// The flat view: one row per link occurrence of the scan, with the link, its status and the
/// page it is on side by side.
class FlatLinksModel final : public QAbstractTableModel, public LinkResultsModel {
    Q_OBJECT
public:
    enum Column {
        Url,
        Status,
        AppearsOn,
        RedirectedTo,
        LinkText,
        TimeStamp,
        Depth,
        Nofollow,
        Size,
        Internal,
        RedirCount,
        Rel,
        Target,
        Hreflang,
        ColumnCount
    };

    explicit FlatLinksModel(QObject* parent = nullptr);

    /// The scan's occurrences (not owned; must outlive the model or be replaced by null first).
    void setOccurrences(const OccurrenceSource* source);
    const FlatRows& rows() const { return m_rows; }

    // LinkResultsModel.
    const QList<LinkColumnSpec>& columnSpecs() const override;
    void applyFilter(const LinkFilter& filter) override;
    void setViewOptions(const LinkViewOptions& options) override;
    void clearResults() override;
    void reloadResults() override;
    LinkRowKind rowKind(const QModelIndex&) const override { return LinkRowKind::Occurrence; }
    QString copyText(const QModelIndexList& rows) const override;
    QList<KstvUrl*> recordsForCommands(const QModelIndexList& rows) const override;
    QString urlToVisit(const QModelIndex& index) const override;
    const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const override;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    KstvLinkInstance* occurrenceAt(const QModelIndex& index) const;

    FlatRows m_rows;
    LinkViewOptions m_options;
};
