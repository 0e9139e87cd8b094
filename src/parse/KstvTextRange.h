#pragma once

#include <QtGlobal>

#include <limits>

/// A run of the page text in UTF-16 units, as the spelling and grammar walks report it.
struct KstvTextRange {
    /// The location of a range that stands for "nothing found".
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    qint64 location = NotFound;
    qint64 length = 0;

    bool found() const { return location != NotFound; }
    qint64 end() const { return location + length; }
    bool operator==(const KstvTextRange&) const = default;
};
