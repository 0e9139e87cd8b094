#pragma once

#include <QByteArray>
#include <QColor>
#include <QSizeF>

#include <functional>

class QPainter;

/// Off-screen rendering of a chart for reports.
class ChartImage {
public:
    /// The side of the square images reports take.
    static constexpr int side = 300;

    /// The faint grey both charts draw their outlines in.
    static QColor outlineGrey() { return QColor::fromRgbF(0.66f, 0.66f, 0.66f, 0.33f); }

    /// PNG data of a `side` by `side` image, transparent where `paint` leaves it untouched.
    /// Empty when encoding fails (logged).
    static QByteArray renderPng(const std::function<void(QPainter&, const QSizeF&)>& paint);
};
