#pragma once

#include "views/core/ByPageRows.h"
#include "views/links/LinkRowsModel.h"
#include "views/links/LinkTreeModel.h"

/// The by-page view: the crawled pages and, under each, the links found on it that pass the
/// view's filter.
class ByPageModel final : public LinkRowsModel<LinkTreeModel, ByPageRows> {
    Q_OBJECT
public:
    enum Column {
        Url,
        LinkText,
        Status,
        RedirectedTo,
        RedirCount,
        Internal,
        Nofollow,
        Rel,
        Target,
        Hreflang,
        ColumnCount
    };

    explicit ByPageModel(QObject* parent = nullptr);

    /// The page collection: one record per actual URL, in the order to list them. It is copied
    /// (a list of pointers); the records must outlive the model or be replaced first.
    void setInternalPageArray(std::vector<KstvUrl*> pages);
    const ByPageRows& rows() const { return m_rows; }
    KstvUrl* pageAt(const QModelIndex& index) const;

    // LinkResultsModel.
    const QList<LinkColumnSpec>& columnSpecs() const override;
    void reloadResults() override;
    LinkRowKind rowKind(const QModelIndex& index) const override;
    QString copyText(const QModelIndexList& rows) const override;
    /// A page row opens the page inspector; a link row the link inspector of its target.
    InspectTarget inspectTarget(const QModelIndex& index) const override;
    QString urlToVisit(const QModelIndex& index) const override;
    const KstvLinkInstance* occurrenceOfRow(const QModelIndex& index) const override;

    // QAbstractItemModel.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    KstvLinkInstance* linkAt(const QModelIndex& index) const;
    QString linkText(const KstvLinkInstance& link, const LinkColumnSpec& column) const;
};
