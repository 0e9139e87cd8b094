#pragma once

#include <QColor>
#include <QString>

#include <optional>

class TableLayout;

/// What the outline writers read from an outline view and its data source: the rows currently
/// displayed (expanded children included), row by row.
class OutlineExportSource {
public:
    virtual ~OutlineExportSource() = default;

    /// The outline's columns and identifier.
    virtual const TableLayout& tableLayout() const = 0;

    /// Index into `tableLayout().columns()` of the column that carries the disclosure triangles.
    virtual int outlineColumnIndex() const = 0;

    /// Rows currently displayed.
    virtual qint64 numberOfRows() const = 0;

    /// Whether the row's item can be expanded; rows that cannot are children and get indented.
    virtual bool isRowExpandable(qint64 row) const = 0;

    /// The data source's cell text; a null text is written as an empty cell.
    virtual QString cellText(qint64 row, const QString& columnIdentifier) const = 0;

    /// The data source's row colour, or none.
    virtual std::optional<QColor> labelColorForRow(qint64 row) const = 0;
};
