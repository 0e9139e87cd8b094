#pragma once

#include "seo/view/SEOManager.h"

#include <QAbstractTableModel>

/// One table of the SEO pane: the main table, the meta-data table (both over the view's page rows)
/// or the images table, one column per column of the manager's layout. Header clicks sort through
/// the manager, so the main and meta-data tables always show the same rows in the same order.
class SeoTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    SeoTableModel(SEOManager& manager, SEOManager::Table table, QObject* parent = nullptr);

    SEOManager::Table table() const { return m_table; }
    const TableColumn* columnAt(int section) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void reset();

    SEOManager& m_manager;
    SEOManager::Table m_table;
};
