#include "views/progress/VerticallyCenteredTextFieldCell.h"

#include "platform/Notifications.h"

#include <QFocusEvent>

VerticallyCenteredTextFieldCell::VerticallyCenteredTextFieldCell(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QRectF VerticallyCenteredTextFieldCell::drawingRectForBounds(
    const QRectF& base, float naturalHeight, bool editingOrSelecting)
{
    if (editingOrSelecting)
        return base;
    const float difference = float(base.height()) - naturalHeight;
    if (difference <= 0)
        return base;
    QRectF centred = base;
    centred.setHeight(base.height() - double(difference));
    centred.moveTop(base.top() + double(difference) * 0.5);
    return centred;
}

void VerticallyCenteredTextFieldCell::focusInEvent(QFocusEvent* event)
{
    // Tabbing into a field selects its text, which is where editing begins; a click only places
    // the cursor, as with the plain field.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        Notifications::shared().post(QStringLiteral("QBDidBeginEditingNotification"), this);
    QLineEdit::focusInEvent(event);
}

#include "moc_VerticallyCenteredTextFieldCell.cpp"
