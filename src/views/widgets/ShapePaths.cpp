/*
 * Builds the outlines as painter paths and keeps no state between calls. The pill and the oval
 * turn the rectangle the right way round, let validRect cap the spacing and enlarge the rectangle,
 * then fall back to a plain shape or go on to jaggedRoundedRect. There jaggedLayout derives the
 * tooth length from one corner, cornerPoints cuts that corner into teeth, and edgeTeeth stretches
 * the sides to whole teeth. The four corners are mirror images of that one, drawn anticlockwise
 * with y upwards and joined by jaggedLineTo.
 */
#include "views/widgets/ShapePaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ShapePaths {

namespace {

    QRectF normalised(const QRectF& rect)
    {
        QRectF result = rect;
        if (result.width() < 0) {
            // setX moves the left edge and keeps the right one, which changes the width, so the
            // width is set afterwards: x 10 with width -4 becomes x 6 with width 4.
            result.setX(rect.x() + rect.width());
            result.setWidth(-rect.width());
        }
        if (result.height() < 0) {
            result.setY(rect.y() + rect.height());
            result.setHeight(-rect.height());
        }
        return result;
    }

    // An arc of a circle in y-up coordinates, angles in degrees anticlockwise from the x axis; the
    // path draws a straight line to its start first when it has a current point.
    void appendArc(QPainterPath& path, const QPointF& centre, double radius, double startAngle, double endAngle)
    {
        // With no radius the corner is just its centre point; arcTo adds nothing for a null
        // rectangle, so the corner would be lost.
        if (radius <= 0) {
            path.lineTo(centre);
            return;
        }
        const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // QPainterPath measures angles with y downwards; negating them gives the y-up sense.
        path.arcTo(bounds, -startAngle, -(endAngle - startAngle));
    }

    QPointF bezier(const std::array<QPointF, 4>& p, double t)
    {
        const double u = 1 - t;
        return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
    }

    // The Q points lie on the corner curve; each T is the inner point of the tooth between two
    // neighbouring Qs.
    struct Corner {
        std::vector<QPointF> q; // Q0 .. Qn
        std::vector<QPointF> t; // T1 .. Tn at index 1 .. n (index 0 unused)
    };

    // Cuts the curve from (a, 0) to (0, b) into cornerTeeth pieces of about one step each. The
    // curve must be the one jaggedLayout measured, or the steps would not add up to its length.
    Corner cornerPoints(float a, float b, const JaggedLayout& layout)
    {
        const float ka = a - 0.446F * a;
        const float kb = b - 0.446F * b;
        const std::array<QPointF, 4> curve { QPointF(a, 0), QPointF(a, kb), QPointF(ka, b), QPointF(0, b) };
        std::array<double, 10> chord {};
        std::array<double, 10> runningSum {};
        QPointF previous = bezier(curve, 0);
        double sum = 0;
        for (int i = 1; i <= 10; ++i) {
            const QPointF point = bezier(curve, i * 0.1);
            chord[i - 1] = std::hypot(point.x() - previous.x(), point.y() - previous.y());
            sum += chord[i - 1];
            runningSum[i - 1] = sum;
            previous = point;
        }
        const int n = layout.cornerTeeth;
        Corner corner;
        corner.q.resize(std::size_t(n) + 1);
        corner.t.resize(std::size_t(n) + 1);
        corner.q[0] = QPointF(a, 0);
        int c = 0;
        float position = 0;
        for (int j = 1; j <= n; ++j) {
            position += layout.step;
            if (j < n) {
                // Finds the chord that holds the position; c never goes back, since the position
                // only grows, and stops at 9, the last chord. With chords of length 2 and position
                // 5, c is 2 and t is (2 + (5 - 4) / 2) * 0.1 = 0.25.
                while (c < 9 && runningSum[std::size_t(c)] <= position)
                    ++c;
                const double before = c == 0 ? 0 : runningSum[std::size_t(c) - 1];
                const double t = (c + (position - before) / chord[std::size_t(c)]) * 0.1;
                corner.q[std::size_t(j)] = bezier(curve, t);
            } else {
                // The last point is set exactly, so that rounding cannot shift where the corner
                // meets the top or bottom side.
                corner.q[std::size_t(j)] = QPointF(0, b);
            }
            const QPointF from = corner.q[std::size_t(j) - 1];
            const QPointF to = corner.q[std::size_t(j)];
            // The tip is the middle of the chord moved by the chord's own length at right angles,
            // towards the corner's centre: from (10, 0) to (0, 10) it is (-5, -5).
            corner.t[std::size_t(j)] = (from + to) / 2 + QPointF(-(to.y() - from.y()), to.x() - from.x());
        }
        return corner;
    }

    struct EdgeCount {
        int count = 0;
        float padded = 0;
        float overhang = 0;
    };

    // Pads a side to whole teeth. Length 20 with step 6 leaves 2, so 4 is added: padded 24, four
    // teeth, and an overhang of 2 at either end. A length that already fits gains a full step.
    // Without a positive length there are no teeth, and the length is handed back unchanged for
    // placing the corners.
    EdgeCount edgeTeeth(float length, float step, bool vertical)
    {
        if (length <= 0)
            return { 0, length, 0 };
        const float remainder = std::fmod(length, step);
        const float extra = step - remainder;
        const float padded = length + extra;
        const int q = int(padded / step);
        // The quotient may be cut to one below the whole number by rounding; a rest of more than
        // half a step restores that tooth.
        const bool over = padded - float(q) * step > step / 2;
        int count = q + (over ? 1 : 0);
        // A vertical side runs between the T1 points of two corners, each about half a step beyond
        // the side's end, so it needs one tooth more.
        if (vertical)
            count = (q == 0 && !over) ? 0 : count + 1;
        return { count, padded, extra / 2 };
    }

}

QPainterPath roundRect(const QRectF& rect, float radius)
{
    // The cap keeps opposite corners from overlapping. The arcs below join up by the straight
    // lines arcTo draws to its start.
    const float r = float(std::min<double>(radius, std::min(rect.width(), rect.height()) * 0.5));
    const QRectF inner = rect.adjusted(r, r, -r, -r);
    QPainterPath path;
    path.moveTo(inner.left() - r, inner.top());
    appendArc(path, QPointF(inner.left(), inner.top()), r, 180, 270);
    appendArc(path, QPointF(inner.right(), inner.top()), r, 270, 360);
    appendArc(path, QPointF(inner.right(), inner.bottom()), r, 0, 90);
    appendArc(path, QPointF(inner.left(), inner.bottom()), r, 90, 180);
    path.closeSubpath();
    return path;
}

QPainterPath triangle(const QRectF& rect, int edge)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    std::array<QPointF, 3> points;
    switch (edge) {
    case 1:
        points = { QPointF(x, y), QPointF(x + w, y), QPointF(x + w / 2, y + h) };
        break;
    case 2:
        points = { QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h / 2) };
        break;
    case 3:
        points = { QPointF(x, y + h), QPointF(x + w, y + h), QPointF(x + w / 2, y) };
        break;
    // Edge 0 and values outside 1 to 3 put the base on the left. The path stays open: a fill
    // closes it, a stroke leaves out the third side.
    default:
        points = { QPointF(x, y), QPointF(x, y + h), QPointF(x + w, y + h / 2) };
        break;
    }
    QPainterPath path;
    path.moveTo(points[0]);
    path.lineTo(points[1]);
    path.lineTo(points[2]);
    return path;
}

QRectF validRect(const QRectF& rect, float& a, float& b, float& spacing)
{
    // The ratios are taken before anything changes, so both sides must be non-zero. For 40 by 20
    // with radii 10 and spacing 4, the spacing drops to 2.5, the rectangle grows to 45 by 25, and
    // the radii become 11.25 and 12.5.
    const double ratioA = a / rect.width();
    const double ratioB = b / rect.height();
    spacing = std::min(spacing, std::min(a, b) * 0.25F);
    const QRectF enlarged(
        rect.x() - spacing, rect.y() - spacing, rect.width() + 2 * spacing, rect.height() + 2 * spacing);
    a = float(ratioA * enlarged.width());
    b = float(ratioB * enlarged.height());
    return enlarged;
}

JaggedLayout jaggedLayout(const QRectF& rect, float a, float b, float spacing)
{
    // The corner's length from ten chords of the curve.
    const float ka = a - 0.446F * a;
    const float kb = b - 0.446F * b;
    const std::array<QPointF, 4> curve { QPointF(a, 0), QPointF(a, kb), QPointF(ka, b), QPointF(0, b) };
    double length = 0;
    QPointF previous = bezier(curve, 0);
    for (int i = 1; i <= 10; ++i) {
        const QPointF point = bezier(curve, i * 0.1);
        length += std::hypot(point.x() - previous.x(), point.y() - previous.y());
        previous = point;
    }
    JaggedLayout layout;
    layout.cornerLength = float(length);
    // The spacing must be above zero. The count is rounded down, so teeth are stretched to fill
    // the corner: length 31 with spacing 4 gives seven teeth of about 4.43.
    layout.cornerTeeth = std::max(1, int(layout.cornerLength / spacing));
    layout.step = layout.cornerLength / float(layout.cornerTeeth);
    const EdgeCount horizontal = edgeTeeth(float(rect.width()) - 2 * a, layout.step, false);
    const EdgeCount vertical = edgeTeeth(float(rect.height()) - 2 * b, layout.step, true);
    layout.horizontalTeeth = horizontal.count;
    layout.verticalTeeth = vertical.count;
    layout.horizontalOverhang = horizontal.overhang;
    return layout;
}

void jaggedLineTo(QPainterPath& path, const QPointF& end, int teeth, float width)
{
    if (path.elementCount() == 0 || teeth <= 0)
        return;
    const QPointF start = path.currentPosition();
    const float dx = float(end.x() - start.x());
    const float dy = float(end.y() - start.y());
    const float length = std::hypot(dx, dy);
    if (length == 0)
        return;
    const QPointF step(dx / float(teeth), dy / float(teeth));
    // On the anticlockwise outline this points inwards along the top and bottom, which start on
    // the outer Q points, and outwards along the left and right, which start on the inner T
    // points.
    const QPointF offset(width * dy / length, width * dx / length);
    for (int i = 1; i <= teeth; ++i) {
        path.lineTo(start + (i - 1) * step + step / 2 + offset);
        path.lineTo(i == teeth ? end : start + i * step);
    }
}

QPainterPath jaggedRoundedRect(const QRectF& rect, float a, float b, float spacing)
{
    const JaggedLayout layout = jaggedLayout(rect, a, b, spacing);
    const Corner corner = cornerPoints(a, b, layout);
    const int n = layout.cornerTeeth;
    // Worked out again because JaggedLayout does not carry the padded lengths, which place the
    // corners around the rectangle's centre.
    const EdgeCount horizontal = edgeTeeth(float(rect.width()) - 2 * a, layout.step, false);
    const EdgeCount vertical = edgeTeeth(float(rect.height()) - 2 * b, layout.step, true);
    const double cx = rect.x() + rect.width() / 2;
    const double cy = rect.y() + rect.height() / 2;
    const float hh = horizontal.padded / 2;
    const float hv = vertical.padded / 2;
    enum Which { TopRight, TopLeft, BottomLeft, BottomRight };
    auto place = [&](Which which, const QPointF& p) {
        switch (which) {
        case TopRight:
            return QPointF(float(cx + hh) + p.x(), float(cy + hv) + p.y());
        case TopLeft:
            return QPointF(float(cx - hh) - p.x(), float(cy + hv) + p.y());
        case BottomLeft:
            return QPointF(float(cx - hh) - p.x(), float(cy - hv) - p.y());
        case BottomRight:
            break;
        }
        return QPointF(float(cx + hh) + p.x(), float(cy - hv) - p.y());
    };
    // Anticlockwise, two corners run from T1 to Qn and the other two from Qn back to T1, so
    // horizontal sides join Q points and vertical ones T points.
    auto forwards = [&](QPainterPath& path, Which which, bool move) {
        for (int j = 1; j <= n; ++j) {
            const QPointF tip = place(which, corner.t[std::size_t(j)]);
            if (j == 1 && move)
                path.moveTo(tip);
            else
                path.lineTo(tip);
            path.lineTo(place(which, corner.q[std::size_t(j)]));
        }
    };
    auto backwards = [&](QPainterPath& path, Which which) {
        for (int j = n; j >= 1; --j) {
            path.lineTo(place(which, corner.q[std::size_t(j)]));
            path.lineTo(place(which, corner.t[std::size_t(j)]));
        }
    };
    QPainterPath path;
    forwards(path, TopRight, true);
    if (horizontal.count > 0)
        jaggedLineTo(path, place(TopLeft, corner.q[std::size_t(n)]), horizontal.count, layout.step);
    backwards(path, TopLeft);
    // With no vertical teeth, as when the radius is half the height, a single outer point between
    // the two T1 points closes the side with one tooth.
    if (vertical.count > 0)
        jaggedLineTo(path, place(BottomLeft, corner.t[1]), vertical.count, layout.step);
    else
        path.lineTo(rect.x() - horizontal.overhang, rect.y() + rect.height() / 2);
    forwards(path, BottomLeft, false);
    if (horizontal.count > 0)
        jaggedLineTo(path, place(BottomRight, corner.q[std::size_t(n)]), horizontal.count, layout.step);
    backwards(path, BottomRight);
    if (vertical.count > 0)
        jaggedLineTo(path, place(TopRight, corner.t[1]), vertical.count, layout.step);
    else
        path.lineTo(rect.x() + rect.width() + horizontal.overhang, rect.y() + rect.height() / 2 + hv);
    path.closeSubpath();
    return path;
}

QPainterPath jaggedPill(const QRectF& given, float spacing)
{
    const QRectF rect = normalised(given);
    float a = float(rect.width() / rect.height() > 1 ? rect.height() / 2 : rect.width() / 2);
    float b = a;
    const QRectF enlarged = validRect(rect, a, b, spacing);
    // Tested after validRect, which may have lowered the spacing: a 20 by 6 pill has radius 3, so
    // a spacing of 5 becomes 0.75 and the outline is plain, on the enlarged rectangle.
    if (spacing < 1)
        return roundRect(enlarged, a);
    return jaggedRoundedRect(enlarged, a, b, spacing);
}

QPainterPath jaggedOval(const QRectF& given, float spacing)
{
    const QRectF rect = normalised(given);
    QPainterPath path;
    if (rect.width() < 4 || rect.height() < 4 || spacing < 3) {
        path.addEllipse(rect);
        return path;
    }
    float a = float(rect.width() / 2);
    float b = float(rect.height() / 2);
    const QRectF enlarged = validRect(rect, a, b, spacing);
    // The capped spacing can fail where the given one passed: 30 by 12 with spacing 4 is capped to
    // 1.5 and gives a plain ellipse of 33 by 15.
    if (spacing < 2) {
        path.addEllipse(enlarged);
        return path;
    }
    return jaggedRoundedRect(enlarged, a, b, spacing);
}

}
