#pragma once

#include <QLineEdit>
#include <QRectF>

/// A text field whose text sits centred in its height, which tells the application through the
/// notification "QBDidBeginEditingNotification" (object: the field) when the user starts editing
/// it by selecting its text.
class VerticallyCenteredTextFieldCell final : public QLineEdit {
    Q_OBJECT
public:
    explicit VerticallyCenteredTextFieldCell(QWidget* parent = nullptr);

    /// The text rectangle inside `base` (the rectangle the plain field would draw into) for text
    /// `naturalHeight` high: shortened to that height and moved down by half the difference when
    /// the text is lower than `base`; `base` itself while editing or when the text is as high.
    static QRectF drawingRectForBounds(const QRectF& base, float naturalHeight, bool editingOrSelecting);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
