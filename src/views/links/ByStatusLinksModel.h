#pragma once

#include "views/core/ByStatusGroups.h"
#include "views/links/LinkRowsModel.h"
#include "views/links/LinkTreeModel.h"

class OccurrenceSource;

/// The by-status view: one group row per status text, and under it the link occurrences whose
/// target has that status.
class ByStatusLinksModel final : public LinkRowsModel<LinkTreeModel, ByStatusGroups> {
    Q_OBJECT
public:
    enum Column {
        Status,
        Url,
        AppearsOn,
        LinkText,
        RedirectedTo,
        RedirCount,
        Internal,
        Nofollow,
        Rel,
        Target,
        Hreflang,
        ColumnCount
    };

    explicit ByStatusLinksModel(QObject* parent = nullptr);

    void setOccurrences(const OccurrenceSource* source);
    /// Takes a new "byStatusWhichStatus" choice and groups again.
    void changeRedirectDisplayMethod(int grouping);
    const ByStatusGroups& groups() const { return m_rows; }

    // LinkResultsModel.
    const QList<LinkColumnSpec>& columnSpecs() const override;
    void reloadResults() override;
    LinkRowKind rowKind(const QModelIndex& index) const override;
    const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const override;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    KstvLinkInstance* occurrenceAt(const QModelIndex& index) const;
    QString cellText(const KstvLinkInstance& occurrence, const LinkColumnSpec& column) const;
};
