#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

/// Path constructors for the shapes the result views draw: the rounded rectangle behind a
/// coloured row, a triangle, and the jagged pill and oval.
///
/// Coordinates are those of the drawing, with y growing upwards as in the shapes' description:
/// "bottom" is the side at the smallest y. Drawn on a widget (y downwards) the shapes come out
/// mirrored top to bottom, which leaves the symmetric ones unchanged.
namespace ShapePaths {

/// A closed rectangle with corners of radius min(radius, half the shorter side).
QPainterPath roundRect(const QRectF& rect, float radius);

/// An open three-point path; `edge` 0..3 puts the base on the left, bottom, right or top side.
QPainterPath triangle(const QRectF& rect, int edge);

/// A pill with a saw-tooth outline; below a spacing of 1 a plain rounded rectangle.
QPainterPath jaggedPill(const QRectF& rect, float spacing);

/// An oval with a saw-tooth outline; small or finely spaced ones are plain ovals.
QPainterPath jaggedOval(const QRectF& rect, float spacing);

/// How a jagged rounded rectangle divides its outline into teeth.
struct JaggedLayout {
    /// Length of one quarter-ellipse corner.
    float cornerLength = 0;
    /// Teeth per corner and the length of each.
    int cornerTeeth = 0;
    float step = 0;
    /// Teeth along the top and bottom, and along the left and right sides.
    int horizontalTeeth = 0;
    int verticalTeeth = 0;
    /// How far the shape reaches beyond the rectangle on the left and right.
    float horizontalOverhang = 0;
};

/// The rectangle enlarged by the spacing, with radii kept in proportion and the spacing capped at a
/// quarter of the smaller radius (`a`, `b` and `spacing` are updated).
QRectF validRect(const QRectF& rect, float& a, float& b, float& spacing);

JaggedLayout jaggedLayout(const QRectF& rect, float a, float b, float spacing);

/// The jagged rounded rectangle of radii a (along x) and b (along y).
QPainterPath jaggedRoundedRect(const QRectF& rect, float a, float b, float spacing);

/// Appends `teeth` saw teeth of height `width` from the path's current point to `end`; nothing on
/// an empty path or with no teeth.
void jaggedLineTo(QPainterPath& path, const QPointF& end, int teeth, float width);

}
