#pragma once

#include <QtGlobal>

/// A run of a text in UTF-16 units, as the spelling and grammar checkers report it.
struct TextSpan {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const TextSpan&) const = default;
};
