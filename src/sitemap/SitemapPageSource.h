#pragma once

#include "sitemap/SitemapPage.h"

/// Hands a writer the pages of a sitemap one at a time, in the sitemap table's order, so a
/// sitemap of a million pages never needs a second copy of them.
class SitemapPageSource {
public:
    virtual ~SitemapPageSource() = default;
    /// Fills `page` with the next page and answers true; false when every page was handed out.
    /// `page` holds the previous page's values on entry, so its lists can be reused.
    virtual bool next(SitemapPage& page) = 0;
};
