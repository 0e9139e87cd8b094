/*
 * Pins down the geometry of the path helpers with small rectangles whose results can be worked out
 * by hand. Plain shapes are checked by point containment, bounding box or path elements. For
 * jagged shapes, validRect first enlarges the rectangle and adjusts the radii, and jaggedLayout
 * then turns those values into tooth counts and sizes.
 */
#include "views/widgets/ShapePaths.h"

#include <gtest/gtest.h>

#include <cmath>

// A radius above half the shorter side makes a circle; radius 0 the plain rectangle.
TEST(ShapePaths, RoundRectClampsItsRadius)
{
    const QPainterPath circle = ShapePaths::roundRect(QRectF(0, 0, 10, 10), 20);
    for (double angle = 0; angle < 360; angle += 7.5) {
        const double radians = angle * M_PI / 180;
        // The samples lie 0.1 inside and outside the expected radius of 5, which leaves room for
        // the small error of curves that approximate a circle.
        for (double r : { 4.9, 5.1 }) {
            const QPointF point(5 + r * std::cos(radians), 5 + r * std::sin(radians));
            EXPECT_EQ(circle.contains(point), r < 5) << angle << " " << r;
        }
    }
    EXPECT_EQ(ShapePaths::roundRect(QRectF(2, 3, 100, 20), 0).boundingRect(), QRectF(2, 3, 100, 20));
    const QPainterPath row = ShapePaths::roundRect(QRectF(0, 0, 100, 20), 4);
    EXPECT_EQ(row.boundingRect(), QRectF(0, 0, 100, 20));
    EXPECT_TRUE(row.contains(QPointF(50, 10)));
    // The corner's arc is centred on (4, 4); this point is about 5.2 away from it, beyond the
    // radius of 4.
    EXPECT_FALSE(row.contains(QPointF(0.3, 0.3))) << "the corner is rounded";
}

TEST(ShapePaths, TriangleByEdge)
{
    // Edge 1 puts the base on the side at y = 0 and the apex at the middle of the opposite side.
    const QPainterPath path = ShapePaths::triangle(QRectF(0, 0, 10, 10), 1);
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(10, 0));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(5, 10));
}

// A 100 × 20 pill with spacing 2: the rectangle grows to 104 × 24, eight teeth of about 2.2 per
// corner and 38 along the top and bottom, about 0.22 wider on each side.
TEST(ShapePaths, JaggedPillLayout)
{
    float a = 10;
    float b = 10;
    float spacing = 2;
    // The radii are changed in place and grow with the rectangle: 10 × 104 / 100 = 10.4 and 10 ×
    // 24 / 20 = 12.
    const QRectF enlarged = ShapePaths::validRect(QRectF(0, 0, 100, 20), a, b, spacing);
    EXPECT_EQ(enlarged, QRectF(-2, -2, 104, 24));
    EXPECT_FLOAT_EQ(spacing, 2);
    EXPECT_NEAR(a, 10.4, 1e-4);
    EXPECT_NEAR(b, 12, 1e-4);
    const ShapePaths::JaggedLayout layout = ShapePaths::jaggedLayout(enlarged, a, b, spacing);
    EXPECT_NEAR(layout.cornerLength, 17.61, 0.01);
    // 17.61 / 2 is about 8.8, but whole teeth are used, so eight of them stretch to a step of
    // 2.20.
    EXPECT_EQ(layout.cornerTeeth, 8);
    EXPECT_NEAR(layout.step, 2.20, 0.01);
    EXPECT_EQ(layout.horizontalTeeth, 38);
    // Two corner radii of 12 use up the whole height of 24, so no straight side is left.
    EXPECT_EQ(layout.verticalTeeth, 0);
    // The straight part is 104 − 2 × 10.4 = 83.2 long, while 38 teeth of 2.20 take about 83.65;
    // half the excess sticks out at either end.
    EXPECT_NEAR(layout.horizontalOverhang, 0.22, 0.01);
    const QPainterPath pill = ShapePaths::jaggedPill(QRectF(0, 0, 100, 20), 2);
    EXPECT_NEAR(pill.boundingRect().width(), 104.44, 0.5);
}

TEST(ShapePaths, FineOrSmallJaggedShapesArePlain)
{
    const QPainterPath fine = ShapePaths::jaggedPill(QRectF(0, 0, 100, 20), 0.5F);
    // The pill loses its teeth at this spacing but is still enlarged by it, whereas the plain
    // ovals below keep their original rectangle.
    EXPECT_EQ(fine.boundingRect(), QRectF(-0.5, -0.5, 101, 21));
    QPainterPath oval;
    oval.addEllipse(QRectF(0, 0, 3, 20));
    EXPECT_EQ(ShapePaths::jaggedOval(QRectF(0, 0, 3, 20), 5), oval);
    QPainterPath spaced;
    spaced.addEllipse(QRectF(0, 0, 30, 20));
    EXPECT_EQ(ShapePaths::jaggedOval(QRectF(0, 0, 30, 20), 2.5F), spaced);
    EXPECT_EQ(ShapePaths::jaggedPill(QRectF(100, 0, -100, 20), 0.5F).boundingRect(), QRectF(-0.5, -0.5, 101, 21))
        << "a negative width is normalised first";
}

TEST(ShapePaths, JaggedLineEndsAtItsEndPoint)
{
    QPainterPath empty;
    // A path without elements has no point to start from, so nothing is added.
    ShapePaths::jaggedLineTo(empty, QPointF(10, 0), 4, 1);
    EXPECT_EQ(empty.elementCount(), 0);
    QPainterPath path;
    path.moveTo(0, 0);
    ShapePaths::jaggedLineTo(path, QPointF(10, 0), 5, 1);
    // Five teeth of two lines each, plus the initial move, make eleven elements. Each tooth is 2
    // wide, so the first tip is at x = 1.
    ASSERT_EQ(path.elementCount(), 11);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(1, 1)) << "a tip one tooth high";
    EXPECT_EQ(QPointF(path.elementAt(10)), QPointF(10, 0));
}
