#pragma once

#include <QList>

class KstvUrl;

/// What the crawl asks of the sitemap view.
class SitemapViewService {
public:
    virtual ~SitemapViewService() = default;

    virtual void setCollection(const QList<KstvUrl*>& pages) = 0;
    virtual void reloadAllData() = 0;
    /// Rebuilds the sitemap and answers the pages left out because their canonical names another URL.
    virtual int getExcludedFromSitemapBecauseCanonical() = 0;
    /// Likewise for pages left out because of a robots noindex.
    virtual int getExcludedFromSitemapBecauseNoIndex() = 0;
};
