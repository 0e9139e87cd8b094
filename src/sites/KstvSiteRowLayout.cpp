/*
 * Turns the stored icon size into a size class and the class into a row height, while the
 * thumbnail is sized from the icon size itself. The default 65 gives Medium: 77 high, or 153 for
 * the current row.
 */
#include "sites/KstvSiteRowLayout.h"

#include "platform/Defaults.h"

namespace KstvSiteRowLayout {

SizeClass sizeClassForIconSize(double iconSize)
{
    if (iconSize <= 35)
        return SizeClass::Small;
    if (iconSize <= 75)
        return SizeClass::Medium;
    return SizeClass::Large;
}

double iconSize(const Defaults& defaults)
{
    const QVariant value = defaults.object(QStringLiteral("sitesTableIconSize"));
    return value.isValid() ? defaults.real(QStringLiteral("sitesTableIconSize")) : defaultIconSize;
}

int rowHeight(SizeClass sizeClass, bool current)
{
    switch (sizeClass) {
    case SizeClass::Small:
        return current ? 120 : 44;
    case SizeClass::Medium:
        return current ? 153 : 77;
    case SizeClass::Large:
        return current ? 181 : 105;
    }
    return 44;
}

QRect thumbnailFrame(int x, double iconSize)
{
    if (iconSize < 16)
        return {};
    // At 65 the frame is 86 wide and 65 high, as the integer division drops the rest of 260 / 3.
    const int size = int(iconSize);
    // Measured from the top edge, so the thumbnail sits 2 points below the row's top whatever the
    // row's height.
    return QRect(x, 2, size * 4 / 3, size);
}

}
