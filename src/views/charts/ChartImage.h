#pragma once

#include <QByteArray>
#include <QSizeF>

#include <functional>

class QPainter;

/// Off-screen rendering of a chart for reports.
class ChartImage {
public:
    /// The side of the square images reports take.
    static constexpr int side = 300;

    /// PNG data of a `side` by `side` image, transparent where `paint` leaves it untouched.
    /// Empty when encoding fails (logged).
    static QByteArray renderPng(const std::function<void(QPainter&, const QSizeF&)>& paint);
};
