#pragma once

#include "views/core/FlatRows.h"
#include "views/links/LinkRowsModel.h"

#include <QAbstractTableModel>

class OccurrenceSource;

/// The flat view: one row per link occurrence of the scan, with the link, its status and the
/// page it is on side by side.
class FlatLinksModel final : public LinkRowsModel<QAbstractTableModel, FlatRows> {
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
    void reloadResults() override;
    LinkRowKind rowKind(const QModelIndex&) const override { return LinkRowKind::Occurrence; }
    const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const override;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    KstvLinkInstance* occurrenceAt(const QModelIndex& index) const;
};
