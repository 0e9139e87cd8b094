#pragma once

/// How far the dividers of the window's split views may move, in the split view's own
/// coordinates. The main split keeps a side list of at least 192 points beside a content area of
/// at least 770; the secondary split keeps at least 500 points on its left and 363 on its right.
class KstvSplitLimits {
public:
    enum class Split { Main, Secondary, Other };

    struct Range {
        int minimum = 0;
        int maximum = 0;
    };

    /// The divider's range in a split view `width` wide. A split view too narrow for both sides
    /// gets a maximum equal to its minimum, never one below it.
    static Range range(Split split, int width);
};
