#pragma once

#include <QLineEdit>
#include <QRectF>
#include <QSizeF>

#include <atomic>

/// A text field with a thin progress line over the bottom of its text, set as a share of its
/// width. Setting the share does not redraw; the owner calls `update()`.
class ProgBarTextFieldCell final : public QLineEdit {
    Q_OBJECT
public:
    explicit ProgBarTextFieldCell(QWidget* parent = nullptr);

    /// Safe from any thread: it only stores the number.
    void setProportion(float proportion) { m_proportion.store(proportion, std::memory_order_relaxed); }
    float proportion() const { return m_proportion.load(std::memory_order_relaxed); }

    /// The line for a field of `size`: 1 point from the left edge, 2 points above the bottom, one
    /// point high, `proportion` of the width less 2 points long. Empty when that length is not
    /// positive.
    static QRectF lineRect(QSizeF size, float proportion);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::atomic<float> m_proportion { 0 };
};
