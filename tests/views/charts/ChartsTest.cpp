#include "views/charts/PieChart.h"
#include "views/charts/RadarChart.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

/// A colour of the given alpha laid over white, as the PNGs of reports show it.
QColor overWhite(const QColor& colour)
{
    const double alpha = colour.alphaF();
    auto blend = [alpha](double channel) { return int(std::lround((channel * alpha + (1.0 - alpha)) * 255.0)); };
    return QColor(blend(colour.redF()), blend(colour.greenF()), blend(colour.blueF()));
}

/// The pixel at `radius` and `angle` (degrees counter-clockwise from 3 o'clock) from the centre.
QColor pixelAt(const QImage& image, double radius, double angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    const int x = int(std::lround(image.width() / 2.0 + radius * std::cos(radians)));
    const int y = int(std::lround(image.height() / 2.0 - radius * std::sin(radians)));
    return image.pixelColor(x, y);
}

void expectColour(const QColor& actual, const QColor& expected, const std::string& where)
{
    EXPECT_NEAR(actual.red(), expected.red(), 3) << where;
    EXPECT_NEAR(actual.green(), expected.green(), 3) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), 3) << where;
    EXPECT_EQ(actual.alpha(), expected.alpha()) << where;
}

QImage decode(const QByteArray& png)
{
    QImage image;
    EXPECT_TRUE(image.loadFromData(png, "PNG"));
    return image.convertToFormat(QImage::Format_ARGB32);
}

const QColor white(255, 255, 255);

}

// Values out of range are clamped and values that are not finite numbers refused, by both charts.
TEST(Charts, PercentagesAreClampedAndNonNumbersRefused)
{
    RadarChart radar;
    PieChart pie;
    for (const float value :
        { 150.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 42.5f }) {
        radar.addItemWithPercent(value);
        pie.addItemWithPercentColour(value, QColor(Qt::red));
    }
    const QList<float> expected { 100.0f, 0.0f, 42.5f };
    EXPECT_EQ(radar.getCurrentPercentages(), expected);
    EXPECT_EQ(pie.getCurrentPercentages(), expected);
    // A slice without a colour is refused; the next takes its place.
    pie.addItemWithPercentColour(10.0f, std::nullopt);
    EXPECT_EQ(pie.getCurrentPercentages().size(), 3);
    EXPECT_EQ(pie.colours().size(), 3);
    radar.clear();
    EXPECT_TRUE(radar.getCurrentPercentages().isEmpty());
}

// Bad 10, dubious 5 and the rest 85: red clockwise from the top to 54 degrees, orange from 54 to
// 36, and the clear rest showing the white background.
TEST(Charts, PiePngColoursByAngle)
{
    PieChart pie;
    pie.setLinkShares({ 10.0f, 5.0f, 85.0f });
    const QImage image = decode(pie.getPNGImage());
    ASSERT_EQ(image.size(), QSize(300, 300));
    const QColor red = overWhite(PieChart::badColour());
    const QColor orange = overWhite(PieChart::dubiousColour());
    expectColour(pixelAt(image, 100, 72), red, "middle of the bad slice");
    expectColour(pixelAt(image, 100, 88), red, "just right of the top");
    expectColour(pixelAt(image, 100, 45), orange, "middle of the dubious slice");
    expectColour(pixelAt(image, 100, 200), white, "the rest");
    expectColour(pixelAt(image, 100, 92), white, "just left of the top");
    expectColour(image.pixelColor(2, 2), white, "corner");
}

// Three values: three 120-degree sectors from 3 o'clock counter-clockwise, 100 reaching the full
// radius (145 in 300 by 300), 50 half of it and 0 nothing.
TEST(Charts, RadarPngColoursByAngle)
{
    RadarChart radar;
    radar.setColour(QColor::fromRgbF(0.8f, 0.63f, 0.32f, 0.76f));
    for (const float value : { 150.0f, 50.0f, -5.0f })
        radar.addItemWithPercent(value);
    const QImage image = decode(radar.getPNGImage());
    ASSERT_EQ(image.size(), QSize(300, 300));
    const QColor orange = overWhite(QColor::fromRgbF(0.8f, 0.63f, 0.32f, 0.76f));
    expectColour(pixelAt(image, 100, 60), orange, "first sector");
    expectColour(pixelAt(image, 140, 60), orange, "first sector near its full radius");
    expectColour(pixelAt(image, 50, 180), orange, "second sector inside its radius");
    expectColour(pixelAt(image, 100, 180), white, "second sector beyond its radius");
    expectColour(pixelAt(image, 50, 300), white, "empty third sector");
    expectColour(image.pixelColor(2, 2), white, "corner");
}

// With fewer than three values nothing is drawn but the white background of the image.
TEST(Charts, TooFewValuesStillGiveAWhiteImage)
{
    RadarChart radar;
    radar.addItemWithPercent(100.0f);
    radar.addItemWithPercent(100.0f);
    PieChart pie;
    for (const QByteArray& png : { radar.getPNGImage(), pie.getPNGImage() }) {
        const QImage image = decode(png);
        ASSERT_EQ(image.size(), QSize(300, 300));
        for (const QPoint point : { QPoint(0, 0), QPoint(150, 150), QPoint(299, 299), QPoint(200, 120) })
            expectColour(image.pixelColor(point), white, "untouched");
    }
}

// In a frame wider than high the sectors keep to a circle on the smaller side (radius 45 about
// (100, 50) in 200 by 100).
TEST(Charts, RadarInAWideFrame)
{
    const QPointF top = RadarChart::pointForPolarRadiusAngle(QSizeF(200, 100), 10, 90);
    EXPECT_NEAR(top.x(), 100.0, 1e-4);
    EXPECT_NEAR(top.y(), 60.0, 1e-4);
    RadarChart radar;
    radar.setColour(Qt::black);
    for (int i = 0; i < 3; ++i)
        radar.addItemWithPercent(100.0f);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        radar.paint(painter, QSizeF(200, 100));
    }
    EXPECT_EQ(image.pixelColor(143, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 93), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(165, 50), QColor(Qt::white));
}
