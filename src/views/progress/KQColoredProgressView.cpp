/*
 * Paints a progress bar by hand in place of the platform style. paintEvent() lays down the white
 * track, then the grey shading, then the tint over the width filledRect() derives from progress(),
 * so each layer covers the ones before it.
 */
#include "views/progress/KQColoredProgressView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QColor grey(int level, double alpha)
{
    return QColor::fromRgbF(level / 255.0f, level / 255.0f, level / 255.0f, float(alpha));
}

} // namespace

KQColoredProgressView::KQColoredProgressView(QWidget* parent)
    : QProgressBar(parent)
    , m_tintColor(QColor::fromRgbF(43 / 255.0f, 134 / 255.0f, 225 / 255.0f, 1.0f))
{
    setTextVisible(false);
}

float KQColoredProgressView::progress() const
{
    if (maximum() == 0)
        return 0;
    return float(value()) / float(maximum());
}

QRectF KQColoredProgressView::filledRect(const QRectF& bounds) const
{
    const QRectF inner = bounds.adjusted(1, 1, -1, -1);
    // The clamp matters after QProgressBar::reset(), which sets the value to one below the
    // minimum: -1 of 100 would give a negative width. With bounds 102 by 20 and a share of 0.25,
    // the result is 25 by 18 at (1, 1).
    const float share = std::clamp(progress(), 0.0f, 1.0f);
    return QRectF(inner.x(), inner.y(), double(share) * inner.width(), inner.height());
}

void KQColoredProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double w = inner.width();
    const double h = inner.height();
    const double radius = double(float(h * 0.5));

    QPainterPath track;
    track.addRoundedRect(inner, radius, radius);
    painter.fillPath(track, Qt::white);

    painter.setPen(QPen(grey(178, 0.9), 2));
    painter.drawLine(QPointF(2.2, h), QPointF(w - 2.2, h));
    // For h = 18 this band is about 10.3 high, and the darker one painted over it about 3.8.
    painter.fillRect(QRectF(inner.x(), 0, w, h / 1.75), grey(202, 0.9));
    painter.fillRect(QRectF(inner.x(), 0, w, h / 1.75 / 2.7), grey(163, 0.8));

    const QRectF done = filledRect(rect());
    if (done.width() <= 0)
        return;
    QPainterPath fill;
    fill.addRoundedRect(done, radius, radius);
    painter.fillPath(fill, m_tintColor);
    // The edge is inset 0.625 on both sides, so a fill of 1.25 or less would leave it no width.
    if (done.width() > 1.25) {
        QPainterPath edge;
        edge.addRoundedRect(done.adjusted(0.625, 0.625, -0.625, -0.625), 4, 4);
        painter.strokePath(edge, QPen(grey(20, 0.6), 1));
    }
}

#include "moc_KQColoredProgressView.cpp"
