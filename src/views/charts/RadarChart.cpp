/*
 * Paints percentages as sectors of equal angle whose radius grows with the value, over an outline
 * ring and spokes. Values are checked as they are added, so paint can rely on 0..100. Corner
 * points are computed around the frame's centre with y upwards and then flipped for the painter.
 * As with the pie, a change shows only after setNeedsDisplay, and the PNG comes from a painted
 * copy.
 */
#include "views/charts/RadarChart.h"

#include "views/charts/ChartImage.h"
#include "views/charts/ChartPercent.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The chart's geometry is worked out with y growing upwards; the painter's y grows downwards.
QPointF toPainter(const QPointF& point, const QSizeF& size) { return QPointF(point.x(), size.height() - point.y()); }

}

RadarChart::RadarChart() { m_percentages.reserve(3); }

void RadarChart::clear()
{
    m_percentages = QList<float>();
    m_percentages.reserve(3);
}

void RadarChart::addItemWithPercent(float value)
{
    // A refused value leaves no gap: later ones move up an index, and the sectors get wider
    // because there are fewer of them.
    if (const std::optional<float> accepted = acceptChartPercent(value))
        m_percentages.append(*accepted);
}

// Degrees run counter-clockwise from 3 o'clock. In a 300 by 300 frame, radius 145 at 90 degrees
// gives (150, 295), which toPainter turns into (150, 5), near the top.
QPointF RadarChart::pointForPolarRadiusAngle(const QSizeF& size, float radius, float angle)
{
    const float radians = float(double(angle) * std::numbers::pi / 180.0);
    const float x = float(double(radius) * std::cos(double(radians)));
    const float y = float(double(radius) * std::sin(double(radians)));
    return QPointF(float(x + size.width() / 2.0), float(y + size.height() / 2.0));
}

void RadarChart::paint(QPainter& painter, const QSizeF& size) const
{
    const double width = size.width();
    const double height = size.height();
    // The background comes first, so a chart with too few values to draw still shows its frame
    // (a report's image is white, not see-through).
    if (m_background)
        painter.fillRect(QRectF(0, 0, width, height), *m_background);
    const qsizetype count = m_percentages.size();
    if (count < 3)
        return;

    const QPointF centre(width / 2.0, height / 2.0);
    const double fullRadius = std::min(width, height) / 2.0 - 5.0;
    QPainterPath sectors(centre);
    QPainterPath axes(centre);
    sectors.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < count; ++i) {
        // Both angles come from the index, not from a running total, so rounding does not build
        // up. Four values give sectors of 0 to 90, 90 to 180, 180 to 270 and 270 to 360.
        const float start = float(360.0 / double(count) * double(i));
        const float end = float(360.0 / double(count) * double(i + 1));
        // In a 300 by 300 frame fullRadius is 145, so a value of 50 reaches 72.5.
        const double radius = double(m_percentages.at(i)) * fullRadius / 100.0;
        sectors.lineTo(toPainter(pointForPolarRadiusAngle(size, float(radius), start), size));
        // arcTo also counts counter-clockwise as seen, so the arc begins where the line before it
        // ended.
        sectors.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start, end - start);
        sectors.lineTo(centre);
        axes.lineTo(toPainter(pointForPolarRadiusAngle(size, float(fullRadius), start), size));
        // Returns to the centre without drawing, so the next spoke starts there.
        axes.moveTo(centre);
        axes.lineTo(toPainter(pointForPolarRadiusAngle(size, float(fullRadius), end), size));
        axes.moveTo(centre);
    }

    painter.save();
    painter.setPen(QPen(ChartImage::outlineGrey(), width / 100.0 * 0.75));
    painter.setBrush(Qt::NoBrush);
    // In a square frame this ring is the fullRadius circle on which the spokes end.
    painter.drawEllipse(QRectF(5, 5, width - 10, height - 10));
    painter.drawPath(axes);
    // Filled last, so the sectors lie over the ring and the spokes.
    painter.fillPath(sectors, m_colour.value_or(ChartImage::outlineGrey()));
    painter.restore();
}

QByteArray RadarChart::getPNGImage() const
{
    RadarChart copy;
    for (const float value : m_percentages)
        copy.addItemWithPercent(value);
    copy.setBackgroundColour(Qt::white);
    // Without a colour of its own the copy falls back to the same grey as the original.
    if (m_colour)
        copy.setColour(*m_colour);
    return ChartImage::renderPng([&copy](QPainter& painter, const QSizeF& size) { copy.paint(painter, size); });
}

void RadarChart::setNeedsDisplay() const
{
    if (m_listener)
        m_listener();
}
