/*
 * Stateless tests of a single page against the SEO limits; each reads one value of the page and
 * keeps nothing.
 */
#include "seo/SeoPageRules.h"

#include "model/KstvUrl.h"

namespace SeoPageRules {

bool isUntitled(const KstvUrl& page) { return page.getLinkPageTitle().isEmpty(); }

bool hasLongTitle(const KstvUrl& page, const SeoThresholds& limits)
{
    return page.getLinkPageTitle().size() > limits.metaTitleMax;
}

bool hasNoDescription(const KstvUrl& page) { return page.getMetaDescription().isEmpty(); }

bool hasDescriptionOfWrongLength(const KstvUrl& page, const SeoThresholds& limits)
{
    const qsizetype length = page.getMetaDescription().size();
    // Both limits are themselves allowed: with 30 and 200, lengths 29 and 201 are reported, 30 and
    // 200 are not.
    return length > 0 && (length > limits.metaDescriptionMax || length < limits.metaDescriptionMin);
}

bool hasTooManyLinks(const KstvUrl& page, const SeoThresholds& limits)
{
    return page.getLinkCount() > limits.tooManyLinks;
}

bool isThinContent(const KstvUrl& page, const SeoThresholds& limits)
{
    const std::int32_t words = page.getWordCount();
    // The limit itself is not thin: with 250, a count of 249 is and 250 is not.
    return words >= 0 && words < limits.maxThinContent;
}

} // namespace SeoPageRules
