#pragma once

#include <QtGlobal>

class QBViewBasedTableView;
class QObject;
class TarvelinSitesTableRow;

/// The source of the rows of a `QBViewBasedTableView`.
class qbViewBasedTableViewDelegate {
public:
    virtual ~qbViewBasedTableViewDelegate() = default;

    virtual qint64 numberOfRowsInViewBasedTableView(QBViewBasedTableView* table) = 0;
    /// A new row view for the row, or null to leave the row out.
    virtual TarvelinSitesTableRow* viewForRow(QBViewBasedTableView* table, qint64 row) = 0;
    virtual float heightForRow(QBViewBasedTableView* table, qint64 row) = 0;
    virtual bool isRowOutOfFocus(QBViewBasedTableView* table, qint64 row) = 0;
    /// The action the delegate gives each row's main button; the row is the sender's tag.
    virtual void clickInViewBasedTableView(QObject* sender) = 0;
    virtual void setDraggingSourceIndex(qint64 row) = 0;
};
