#pragma once

#include "views/window/core/InsecureContentRows.h"

#include <QAbstractItemModel>

/// The insecure-content outline's rows: each insecure-content entry of the scan, expandable to
/// its offending URLs. A top-level row's index has internal id 0; a URL row's holds its entry's
/// row plus one.
class InsecureContentModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Url = 0, Comment = 1, ColumnCount };

    using QAbstractItemModel::QAbstractItemModel;

    /// Shows these entries (a copy: the crawl may add to its own list meanwhile).
    void setEntries(QList<QVariantMap> entries);
    const QList<QVariantMap>& entries() const { return m_entries; }
    /// The entry or URL a row shows.
    InsecureContentRows::Item itemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// Every entry can be expanded, even one without offending URLs.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QVariantMap> m_entries;
    /// The offending URLs of each entry, read once per fill.
    QList<QStringList> m_urls;
};
