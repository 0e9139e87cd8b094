#pragma once

#include <QAbstractItemModel>

class KstvUrl;
class TrvlnSpellingManager;

/// The by-word outline of the spelling pane: each misspelled word a top-level row in dictionary
/// order, the pages it occurs on below it. Not sortable and not editable.
class MisspelledWordsTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit MisspelledWordsTreeModel(TrvlnSpellingManager& manager, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The word of a word row, or of the word above a page row.
    QString wordOf(const QModelIndex& index) const;
    /// The page of a page row; null on a word row.
    KstvUrl* pageOf(const QModelIndex& index) const;
    bool isWordRow(const QModelIndex& index) const { return index.isValid() && index.internalId() == 0; }

private:
    TrvlnSpellingManager& m_manager;
};
