/*
 * Keeps colours and percentages in two parallel lists and paints them as slices of a disc. Items
 * are appended to both lists or to neither, so equal indexes belong together and paint can walk
 * both with one counter. Changing the values does not notify anyone; the caller follows up with
 * setNeedsDisplay. The PNG is made by the same paint method, run on a copy.
 */
#include "views/charts/PieChart.h"

#include "platform/Log.h"
#include "views/charts/ChartImage.h"
#include "views/charts/ChartPercent.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A point of the rim at `angle` degrees (counter-clockwise from 3 o'clock, as seen), in the
// painter's coordinates where y grows downwards.
QPointF rimPoint(const QPointF& centre, double radius, double angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    return QPointF(centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians));
}

// The sweep of a clockwise arc from `start` to `end` (negative, as the painter counts clockwise);
// equal angles give no arc.
double clockwiseSweep(double start, double end)
{
    // fmod keeps the sign of its first operand, so a negative remainder is raised by a full turn.
    // From 18 to 342, fmod(-324, 360) is -324, plus 360 is 36, and the sweep is -36.
    double degrees = std::fmod(start - end, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return -degrees;
}

}

PieChart::PieChart()
{
    m_colours.reserve(3);
    m_percentages.reserve(3);
}

QColor PieChart::badColour() { return QColor::fromRgbF(1.0f, 0.4f, 0.4f, 0.76f); }

QColor PieChart::dubiousColour() { return QColor::fromRgbF(0.8f, 0.63f, 0.32f, 0.76f); }

void PieChart::clear()
{
    m_colours = QList<QColor>();
    m_percentages = QList<float>();
    m_colours.reserve(3);
    m_percentages.reserve(3);
}

void PieChart::addItemWithPercentColour(float value, const std::optional<QColor>& colour)
{
    if (!colour) {
        Log::format(1, "attempt to add a nil colour with percentage %.2f", double(value));
        return;
    }
    const std::optional<float> accepted = acceptChartPercent(value);
    if (!accepted)
        return;
    m_colours.append(*colour);
    m_percentages.append(*accepted);
}

void PieChart::setLinkShares(const QList<float>& shares)
{
    clear();
    if (shares.size() != 3)
        return;
    addItemWithPercentColour(shares.at(0), badColour());
    addItemWithPercentColour(shares.at(1), dubiousColour());
    // The clear slice adds no colour, but paint still strokes its outline.
    addItemWithPercentColour(shares.at(2), QColor(Qt::transparent));
}

void PieChart::paint(QPainter& painter, const QSizeF& size) const
{
    const double width = size.width();
    const double height = size.height();
    // The background comes first, so an empty chart in a report is white, not see-through.
    if (m_background)
        painter.fillRect(QRectF(0, 0, width, height), *m_background);
    if (m_percentages.isEmpty() || m_colours.isEmpty())
        return;

    const QPointF centre(width / 2.0, height / 2.0);
    const double radius = std::min(width, height) / 2.0 - 5.0;
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The line width follows the frame: 2.25 for a width of 300, 1.2 for 160.
    const QPen outline(ChartImage::outlineGrey(), width / 100.0 * 0.75);

    // One percent is 3.6 degrees, and sum is the running total from the top. Shares of 20, 30 and
    // 50 give sums of 72, 180 and 360, and so ends at 18, 270 and 90 degrees.
    float sum = m_percentages.first() * 3.6f;
    float start = 90.0f;
    float end = 90.0f - sum;
    if (end < 0)
        end += 360.0f;
    QPointF rim = rimPoint(centre, radius, 90.0);
    painter.save();
    const qsizetype count = m_colours.size();
    for (qsizetype i = 0; i < count; ++i) {
        QPainterPath slice(centre);
        slice.lineTo(rim);
        // A last slice that closes on itself is a whole disc, drawn as 359.5 degrees.
        if (i == count - 1 && std::fabs(start - end) < 1.1920929e-7f)
            end += 0.5f;
        // For a single slice of 100, start and end are both 90, end has just become 90.5, and the
        // sweep is -359.5 instead of 0.
        const double sweep = clockwiseSweep(start, end);
        // A zero share ahead of the last slice has no sweep: it stays a bare radius, and rim keeps
        // its place for the next slice.
        if (sweep != 0.0) {
            slice.arcTo(disc, start, sweep);
            rim = rimPoint(centre, radius, end);
        }
        slice.lineTo(centre);
        painter.fillPath(slice, m_colours.at(i));
        painter.strokePath(slice, outline);
        if (i + 1 < count) {
            sum += m_percentages.at(i + 1) * 3.6f;
            start = end;
            end = 90.0f - sum;
            if (end < 0)
                end += 360.0f;
        }
    }
    painter.restore();
}

QByteArray PieChart::getPNGImage() const
{
    // The copy takes the white background, so the chart on show keeps its own. The stored values
    // are already within 0..100 and pass through the add method unchanged.
    PieChart copy;
    for (qsizetype i = 0; i < m_percentages.size(); ++i)
        copy.addItemWithPercentColour(m_percentages.at(i), m_colours.at(i));
    copy.setBackgroundColour(Qt::white);
    QByteArray png
        = ChartImage::renderPng([&copy](QPainter& painter, const QSizeF& size) { copy.paint(painter, size); });
    if (png.isEmpty())
        Log::line(0, QStringLiteral("QBPieChartView getPNGImage data is nil!"));
    return png;
}

void PieChart::setNeedsDisplay() const
{
    // A chart nobody shows has no listener, and calling an empty std::function would throw.
    if (m_listener)
        m_listener();
}
