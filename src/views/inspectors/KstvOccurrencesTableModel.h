#pragma once

#include "views/inspectors/core/KstvLinkInspectorRows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

class KstvUrl;

/// The link inspector's occurrences table: every link to one record, in the record's own order
/// until the user sorts by a column.
///
/// It answers every column of `KstvLinkInspectorRows::occurrenceColumns()`; which of them show is
/// the view's (its column chooser hides and shows them).
class KstvOccurrencesTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using Column = KstvLinkInspectorRows::Column;

    /// `displayPageTitle` is asked at each reload: whether pages show (and sort) by title.
    KstvOccurrencesTableModel(const KstvUrl& record, std::function<bool()> displayPageTitle, QObject* parent = nullptr);

    const QList<Column>& columns() const { return m_columns; }

    /// The position in the record's inbound list of the occurrence shown in `row`; -1 outside.
    int positionAt(int row) const;
    /// The rows shown, as positions in the inbound list, in table order.
    const QList<int>& order() const { return m_order; }
    /// Rereads the record's list in the current order.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Sorts by the column's sort key; a column without one restores the list's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const KstvUrl& m_record;
    std::function<bool()> m_displayPageTitle;
    QList<Column> m_columns;
    QList<int> m_order;
    QString m_sortKey;
    bool m_ascending = true;
    bool m_titles = false;
};
