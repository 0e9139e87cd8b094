#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

/// A rose of equal-angle sectors, one per percentage, each sector's radius proportional to its
/// value, over a faint circular outline and radial axes; every sector has the one chart colour.
/// The first sector starts at 3 o'clock and the sectors follow counter-clockwise.
///
/// This is the chart's data and painting, free of widgets: `SeoRadarChartDisplay` fills it with
/// the SEO engine's values headless, `QBRadarChartView` shows it and reports take its PNG. Main
/// thread only.
class RadarChart {
public:
    RadarChart();

    /// Drops every value.
    void clear();
    /// Appends one value, clamped into 0..100; a value that is not a finite number is refused.
    void addItemWithPercent(float value);
    void setColour(const QColor& colour) { m_colour = colour; }
    std::optional<QColor> colour() const { return m_colour; }
    /// When set, the whole frame is painted with it first.
    void setBackgroundColour(const QColor& colour) { m_background = colour; }
    const QList<float>& getCurrentPercentages() const { return m_percentages; }

    /// The point at `radius` and `angle` (degrees, counter-clockwise from the positive x axis)
    /// from the centre of a frame of `size`, in coordinates with y growing upwards.
    static QPointF pointForPolarRadiusAngle(const QSizeF& size, float radius, float angle);

    /// Draws the chart in a frame of `size` at the painter's origin.
    void paint(QPainter& painter, const QSizeF& size) const;
    /// PNG data of a 300 by 300 copy on white.
    QByteArray getPNGImage() const;

    /// Tells whoever shows the chart that its values changed (the view repaints when it may).
    void setNeedsDisplay() const;
    void setDisplayListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    std::optional<QColor> m_colour;
    std::optional<QColor> m_background;
    QList<float> m_percentages;
    std::function<void()> m_listener;
};
