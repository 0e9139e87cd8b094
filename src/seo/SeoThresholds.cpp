/*
 * Reads the SEO limits from the user defaults, one key at a time, falling back to the struct's own
 * initial values and forcing stored numbers into the range of int.
 */
#include "seo/SeoThresholds.h"

#include "platform/Defaults.h"

#include <limits>

namespace {

int readThreshold(const Defaults& defaults, const QString& key, int fallback)
{
    if (!defaults.hasValueForKey(key))
        return fallback;
    const qint64 value = defaults.integer(key);
    // Clamped because a plain cast would wrap: 3000000000 would become -1294967296, and every
    // title would then be longer than the limit.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

}

SeoThresholds SeoThresholds::read(const Defaults& defaults)
{
    // A default-constructed object supplies the fallbacks, so they are written once, in the member
    // initialisers.
    const SeoThresholds registered;
    SeoThresholds thresholds;
    thresholds.metaTitleMax = readThreshold(defaults, QStringLiteral("metaTitleMax"), registered.metaTitleMax);
    thresholds.metaDescriptionMin
        = readThreshold(defaults, QStringLiteral("metaDescriptionMin"), registered.metaDescriptionMin);
    thresholds.metaDescriptionMax
        = readThreshold(defaults, QStringLiteral("metaDescriptionMax"), registered.metaDescriptionMax);
    thresholds.tooManyLinks = readThreshold(defaults, QStringLiteral("tooManyLinks"), registered.tooManyLinks);
    thresholds.maxThinContent = readThreshold(defaults, QStringLiteral("maxThinContent"), registered.maxThinContent);
    return thresholds;
}

// Must name the same keys as read(); a threshold added there has to be added here too.
const QStringList& SeoThresholds::keys()
{
    static const QStringList keys { QStringLiteral("metaTitleMax"), QStringLiteral("metaDescriptionMin"),
        QStringLiteral("metaDescriptionMax"), QStringLiteral("tooManyLinks"), QStringLiteral("maxThinContent") };
    return keys;
}
