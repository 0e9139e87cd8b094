#pragma once

#include "lists/TableColumn.h"

#include <QList>
#include <QString>

/// The columns a table shows, in display order, and the table's identifier. The widgets of the
/// views keep one of these so that exports and row-colour hooks work without any widget.
class TableLayout {
public:
    TableLayout() = default;
    explicit TableLayout(QList<TableColumn> columns, QString identifier = {})
        : m_columns(std::move(columns))
        , m_identifier(std::move(identifier))
    {
    }

    const QList<TableColumn>& columns() const { return m_columns; }
    void setColumns(QList<TableColumn> columns) { m_columns = std::move(columns); }
    void addColumn(TableColumn column) { m_columns.append(std::move(column)); }

    /// The identifier text the window layout gives the table ("validator" makes the flat HTML
    /// writer link cells to the markup validator).
    const QString& getQBIdentifier() const { return m_identifier; }
    void setQBIdentifier(QString identifier) { m_identifier = std::move(identifier); }

private:
    QList<TableColumn> m_columns;
    QString m_identifier;
};
