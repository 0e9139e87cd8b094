/*
 * Draws an ordinary line edit and then a thin blue line on top, as long as the stored proportion
 * says.
 */
#include "views/progress/ProgBarTextFieldCell.h"

#include "platform/Log.h"

#include <QColor>
#include <QPainter>

ProgBarTextFieldCell::ProgBarTextFieldCell(QWidget* parent)
    : QLineEdit(parent)
{
}

QRectF ProgBarTextFieldCell::lineRect(QSizeF size, float proportion)
{
    // A width of 200 at 0.5 gives 98.
    const double width = double(proportion) * size.width() - 2;
    if (width <= 0)
        return {};
    return QRectF(1, size.height() - 2, width, 1);
}

void ProgBarTextFieldCell::paintEvent(QPaintEvent* event)
{
    // Read once, so the log and the line agree even if another thread stores a new number during
    // painting.
    const float share = proportion();
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("drawing progbar, proportion %1").arg(double(share), 0, 'f', 2));
    QLineEdit::paintEvent(event);
    const QRectF line = lineRect(size(), share);
    if (line.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(line, QColor::fromRgbF(0.13f, 0.5f, 0.96f, 1.0f));
}

#include "moc_ProgBarTextFieldCell.cpp"
