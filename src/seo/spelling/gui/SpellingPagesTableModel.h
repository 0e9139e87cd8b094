#pragma once

#include <QAbstractTableModel>

class TrvlnSpellingManager;

/// The by-page table of the spelling pane: one row per page of the manager's page list, one
/// column per column of its page layout. Header clicks sort the page list.
class SpellingPagesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpellingPagesTableModel(TrvlnSpellingManager& manager, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    TrvlnSpellingManager& m_manager;
};
