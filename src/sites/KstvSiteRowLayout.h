#pragma once

#include <QRect>

class Defaults;

/// The three row sizes of the sites list, chosen by the thumbnail height "sitesTableIconSize".
namespace KstvSiteRowLayout {

enum class SizeClass { Small, Medium, Large };

inline constexpr double defaultIconSize = 65.0;

SizeClass sizeClassForIconSize(double iconSize);
/// The stored icon size, or the registered default when nothing says otherwise.
double iconSize(const Defaults& defaults);
/// Height of a row of that class, `current` for the expanded row of the current site.
int rowHeight(SizeClass sizeClass, bool current);
/// Where the thumbnail goes in a row, keeping its x; empty (hidden) below 16.
QRect thumbnailFrame(int x, double iconSize);

}
