#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

/// A pie of percentages, each slice in its own colour, going clockwise from the top in the order
/// the slices were added. Values adding up to less than 100 leave the rest of the disc unpainted.
///
/// The chart's data and painting, free of widgets: `QBPieChartView` shows it and reports take
/// its PNG. Main thread only.
class PieChart {
public:
    PieChart();

    /// The slice colours of a links chart: bad links, dubious links.
    static QColor badColour();
    static QColor dubiousColour();

    void clear();
    /// Appends a slice, the value clamped into 0..100; a missing colour or a value that is not a
    /// finite number refuses the slice.
    void addItemWithPercentColour(float value, const std::optional<QColor>& colour);
    /// A links chart: clears it and, for three shares (bad, dubious, the rest), adds them in the
    /// bad, dubious and clear colours. Any other number of shares leaves it empty.
    void setLinkShares(const QList<float>& shares);
    void setBackgroundColour(const QColor& colour) { m_background = colour; }
    const QList<float>& getCurrentPercentages() const { return m_percentages; }
    const QList<QColor>& colours() const { return m_colours; }

    /// Draws the pie in a frame of `size` at the painter's origin.
    void paint(QPainter& painter, const QSizeF& size) const;
    /// PNG data of a 300 by 300 copy on white.
    QByteArray getPNGImage() const;

    /// Tells whoever shows the chart that its values changed.
    void setNeedsDisplay() const;
    void setDisplayListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    QList<QColor> m_colours;
    QList<float> m_percentages;
    std::optional<QColor> m_background;
    std::function<void()> m_listener;
};
