/*
 * Subtracts the right side's reserve from the width; any split but Secondary gets the main limits.
 */
#include "views/window/core/KstvSplitLimits.h"

#include <algorithm>

KstvSplitLimits::Range KstvSplitLimits::range(Split split, int width)
{
    const bool secondary = split == Split::Secondary;
    const int minimum = secondary ? 500 : 192;
    const int rightSide = secondary ? 363 : 770;
    return { minimum, std::max(minimum, width - rightSide) };
}
