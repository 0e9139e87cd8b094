/*
 * Serves both tables from one class, with `m_table` choosing the row count, the source of the
 * texts and the rule for the lamps. A view calls `data`, which gets its texts from `text` and its
 * lamps from `lampLit`; the wording itself is decided in `TaskListRows`. For the tasks table the
 * state function runs again for each text or lamp asked for, so a slow one slows down drawing.
 * `reload` tells the views that the state behind the cells has changed.
 */
#include "views/panes/TaskTableModel.h"

#include "views/NamedImages.h"
#include "views/panes/core/TaskListRows.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap lampImage(bool lit)
{
    QPixmap image(14, 14);
    // A new pixmap's pixels are undefined until filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.setBrush(lit ? QColor(46, 194, 126) : QColor(190, 190, 190));
    // Spanning 1.5 to 12.5 of 14 pixels centres the circle at 7 and leaves room for its outline.
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return image;
}

QPixmap arrowImage()
{
    // The disclosure arrow, 12.5 by 20 points.
    QPixmap image(13, 20);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two strokes meeting at (9, 10), half-way down the image, make an arrowhead that points
    // right.
    painter.drawPolyline(QPolygonF({ QPointF(4, 5), QPointF(9, 10), QPointF(4, 15) }));
    return image;
}

}

TaskTableModel::TaskTableModel(Table table, std::function<TaskListState()> state, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_state(std::move(state))
{
}

int TaskTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent reports no rows.
    if (parent.isValid())
        return 0;
    return m_table == Table::Tasks ? TaskListRows::taskCount : TaskListRows::toolCount;
}

int TaskTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TaskTableModel::text(int row, Column column) const
{
    // The tools texts return before the state is read, so that table works with an empty state
    // function.
    if (m_table == Table::Tools) {
        switch (column) {
        case Task:
            return TaskListRows::toolTitle(row);
        case Details:
            return TaskListRows::toolDetails(row);
        case Availability:
            return TaskListRows::toolAvailability(row);
        default:
            return {};
        }
    }
    // An empty function yields a default state, in which no scan data counts as present.
    const TaskListState state = m_state ? m_state() : TaskListState {};
    switch (column) {
    case Task:
        return TaskListRows::title(row, state);
    case Details:
        return TaskListRows::details(row, state);
    case Availability:
        return TaskListRows::availability(row, state);
    default:
        return {};
    }
}

bool TaskTableModel::lampLit(int row) const
{
    if (m_table == Table::Tools)
        return row >= 0 && row < TaskListRows::toolCount;
    const TaskListState state = m_state ? m_state() : TaskListState {};
    return TaskListRows::lamp(row, state) == TaskListRows::Lamp::Available;
}

QVariant TaskTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto column = Column(index.column());
    if (role == Qt::DisplayRole)
        return text(index.row(), column);
    if (role == Qt::DecorationRole) {
        if (column == Led)
            return lampImage(lampLit(index.row()));
        if (column == Arrow)
            return arrowImage();
        if (column == Icon && m_table == Table::Tools)
            return NamedImages::icon(QStringLiteral("tarvelin"));
        return {};
    }
    if (role == Qt::FontRole && column == Task) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::ForegroundRole && column != Task)
        return QColor(Qt::darkGray);
    return {};
}

void TaskTableModel::reload()
{
    // Nothing changes between the two calls; the pair only makes attached views ask for their
    // cells again.
    beginResetModel();
    endResetModel();
}

#include "moc_TaskTableModel.cpp"
