#pragma once

#include <QByteArray>
#include <QList>

/// A radar chart of SEO problem shares as the SEO engine sees it: the engine works out the
/// shares, whoever shows or prints the chart draws them. The window's two charts stand behind
/// it; a headless scan connects none.
class SeoRadarDisplay {
public:
    virtual ~SeoRadarDisplay() = default;

    /// Replaces the chart's values with `percentages`, in sector order, and has it redrawn.
    virtual void showPercentages(const QList<float>& percentages) = 0;
    /// PNG data of the chart, as the reports write it.
    virtual QByteArray pngImage() const = 0;
};
