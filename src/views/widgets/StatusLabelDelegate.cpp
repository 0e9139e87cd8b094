/*
 * Paints a row's label in slices: each cell clips to its own rectangle and draws the same row-wide
 * shape, so the slices join up. The base class then draws the cell over it.
 */
#include "views/widgets/StatusLabelDelegate.h"

#include "views/widgets/ShapePaths.h"

#include <QAbstractItemView>
#include <QPainter>

StatusLabelDelegate::StatusLabelDelegate(QAbstractItemView& view, int colourRole)
    : QStyledItemDelegate(&view)
    , m_view(view)
    , m_colourRole(colourRole)
{
}

// The bottom has no inset: a row at 40 of height 20 gets a label from 41 to 60.
QRectF StatusLabelDelegate::labelRect(const QRect& rowRect) { return QRectF(rowRect).adjusted(1, 1, -1, 0); }

void StatusLabelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant colour = index.data(m_colourRole);
    if (colour.isValid() && !(option.state & QStyle::State_Selected)) {
        // One rounded rectangle spans the row; each cell paints its own part of it.
        const QRect row(0, option.rect.top(), m_view.viewport()->width(), option.rect.height());
        // Restoring afterwards keeps the clip, pen and brush out of the base class's painting.
        painter->save();
        painter->setClipRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour.value<QColor>());
        painter->drawPath(ShapePaths::roundRect(labelRect(row), cornerRadius));
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

#include "moc_StatusLabelDelegate.cpp"
