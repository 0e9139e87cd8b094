#pragma once

#include "seo/SeoThresholds.h"

class KstvUrl;

/// The SEO problems one page can have on its own, judged against the thresholds. The engine counts
/// pages with these tests and the SEO view filters with the same ones, so a filter always lists as
/// many pages as its counter says.
namespace SeoPageRules {

bool isUntitled(const KstvUrl& page);
/// Lengths are counted in UTF-16 code units.
bool hasLongTitle(const KstvUrl& page, const SeoThresholds& limits);
bool hasNoDescription(const KstvUrl& page);
/// A description outside the length limits; an absent one is "no description", not this.
bool hasDescriptionOfWrongLength(const KstvUrl& page, const SeoThresholds& limits);
bool hasTooManyLinks(const KstvUrl& page, const SeoThresholds& limits);
/// Fewer words than the limit; a page whose words were never counted (-1: a PDF, a page without
/// text) says nothing of its content and is not thin.
bool isThinContent(const KstvUrl& page, const SeoThresholds& limits);

} // namespace SeoPageRules
