#pragma once

#include "views/core/ByLinkRows.h"
#include "views/links/LinkRowsModel.h"
#include "views/links/LinkTreeModel.h"

/// The by-link view: one row per distinct URL of the scan and, under it, the links that point
/// to it (the pages it was found on).
class ByLinkModel final : public LinkRowsModel<LinkTreeModel, ByLinkRows> {
    Q_OBJECT
public:
    enum Column {
        Url,
        Status,
        AppearsOn,
        LinkText,
        RedirectedTo,
        RedirCount,
        Internal,
        TimeStamp,
        Size,
        Depth,
        Nofollow,
        Rel,
        Target,
        Hreflang,
        ColumnCount
    };

    explicit ByLinkModel(QObject* parent = nullptr);

    /// The scan's URL records in order of discovery.
    void setRecords(std::vector<KstvUrl*> records);
    const ByLinkRows& rows() const { return m_rows; }
    KstvUrl* recordAt(const QModelIndex& index) const;

    // LinkResultsModel.
    const QList<LinkColumnSpec>& columnSpecs() const override;
    void reloadResults() override;
    LinkRowKind rowKind(const QModelIndex& index) const override;
    QString copyText(const QModelIndexList& rows) const override;
    QList<KstvUrl*> recordsForCommands(const QModelIndexList& rows) const override;
    QString urlToVisit(const QModelIndex& index) const override;
    const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const override;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    KstvLinkInstance* occurrenceAt(const QModelIndex& index) const;
    QString recordText(const KstvUrl& record, const LinkColumnSpec& column) const;
    QString occurrenceText(const KstvLinkInstance& occurrence, const LinkColumnSpec& column) const;
};
