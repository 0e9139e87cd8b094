#pragma once

#include <QColor>
#include <QProgressBar>
#include <QRectF>

/// A determinate progress bar drawn in its own style: a white rounded track with grey shading and
/// the done part filled with a tint colour. The dock-icon progress renders one off-screen.
class KQColoredProgressView final : public QProgressBar {
    Q_OBJECT
public:
    explicit KQColoredProgressView(QWidget* parent = nullptr);

    /// Does not redraw.
    void setTintColor(const QColor& colour) { m_tintColor = colour; }
    QColor tintColor() const { return m_tintColor; }

    /// Value over maximum (the minimum is not used); 0 for a maximum of 0.
    float progress() const;

    /// The tinted part within `bounds`: the bounds inset by one point, `progress` of its width.
    QRectF filledRect(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tintColor;
};
