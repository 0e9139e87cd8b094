#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

/// Draws the label colour a link model gives a row as one rounded rectangle across the whole row
/// (radius 10, inset by one pixel left, right and top), never behind a selected row; then the
/// cell as usual, its text shown as plain text.
class StatusLabelDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// `colourRole` is the model role that answers a row's label colour (a QColor, or nothing).
    StatusLabelDelegate(QAbstractItemView& view, int colourRole);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The rectangle the label fills for a row drawn in `rowRect`.
    static QRectF labelRect(const QRect& rowRect);

    static constexpr float cornerRadius = 10;

private:
    QAbstractItemView& m_view;
    int m_colourRole;
};
