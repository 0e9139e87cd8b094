#pragma once

#include "lists/OutlineExportSource.h"
#include "lists/TableLayout.h"
#include "lists/TableWriterOptions.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;

/// What a link view shows at one moment, copied as plain texts: the rows it displays (the rows
/// under expanded rows included) with the cells of its shown columns. An export is written from
/// this copy on a thread of its own, so neither the view nor the scan's records are read while the
/// file is written, and the file holds exactly what the view showed when the export was asked for.
class LinkExportSnapshot final : public OutlineExportSource {
public:
    /// A shown column of the view: where the model keeps it and what the export calls it.
    struct Column {
        int modelColumn = 0;
        TableColumn column;
    };

    /// Says whether a row of the model shows its children.
    using IsExpanded = std::function<bool(const QModelIndex&)>;

    LinkExportSnapshot() = default;

    /// Copies the displayed rows of `model` in display order with the cells of `columns` (in
    /// their order). `outlineColumn` is the model column that carries the outline's triangles (-1
    /// for a flat table); `colourRole` is the role of a row's label colour (-1 for none). With
    /// `maxRows` at 0 or above, only that many rows are copied (a preview).
    static LinkExportSnapshot take(const QAbstractItemModel& model, const QList<Column>& columns, int outlineColumn,
        const IsExpanded& isExpanded, int colourRole = -1, qint64 maxRows = -1);
    /// The number of rows `take` would copy, without copying them.
    static qint64 countRows(const QAbstractItemModel& model, const IsExpanded& isExpanded);

    /// The user settings the writers obey, as they were when the copy was taken.
    const TableWriterOptions& writerOptions() const { return m_options; }
    void setWriterOptions(TableWriterOptions options) { m_options = std::move(options); }

    /// The cells of a row, in the order of the columns.
    const QStringList& rowCells(qint64 row) const { return m_rows[std::size_t(row)].cells; }
    bool isChildRow(qint64 row) const { return m_rows[std::size_t(row)].child; }

    // OutlineExportSource.
    const TableLayout& tableLayout() const override { return m_layout; }
    int outlineColumnIndex() const override { return m_outlineColumn; }
    qint64 numberOfRows() const override { return qint64(m_rows.size()); }
    /// Rows under another row read as children and are indented by the writers.
    bool isRowExpandable(qint64 row) const override { return !isChildRow(row); }
    QString cellText(qint64 row, const QString& columnIdentifier) const override;
    std::optional<QColor> labelColorForRow(qint64 row) const override { return m_rows[std::size_t(row)].colour; }

private:
    struct Row {
        QStringList cells;
        bool child = false;
        std::optional<QColor> colour;
    };

    TableLayout m_layout;
    int m_outlineColumn = -1;
    QHash<QString, int> m_columnByIdentifier;
    std::vector<Row> m_rows;
    TableWriterOptions m_options;
};
