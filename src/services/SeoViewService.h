#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class KstvLinkInstance;
class KstvUrl;

/// What the crawl asks of the SEO results view.
class SeoViewService {
public:
    virtual ~SeoViewService() = default;

    virtual void clear() = 0;
    virtual void setCollection(const QList<KstvUrl*>& pages) = 0;
    virtual void setShortSummary(const QString& summary) = 0;
    virtual void updateStatusFields() = 0;
    /// The image occurrences with an alt-text marker, from the engine's last summary.
    virtual void setImagesCollection(const QList<KstvLinkInstance*>& images) = 0;
    virtual void reloadData() = 0;
    /// Pages the view lists.
    virtual std::int64_t getCount() const = 0;
};
