#pragma once

#include "viz/DotSitemapPages.h"

#include <QHash>
#include <QList>

class KstvUrl;

/// A scan's records as the pages of a site graph: the page set the caller chose (the sitemap
/// page list, or the pages without robots noindex), in its order. A link counts when its target
/// is a record of the set itself, so a page outside the set never appears, even under the same URL.
class RecordDotSitemapPages final : public DotSitemapPages {
public:
    /// The records must outlive this object.
    explicit RecordDotSitemapPages(QList<const KstvUrl*> pages);

    int pageCount() const override;
    QString url(int index) const override;
    int depth(int index) const override;
    QList<int> linkTargets(int index) const override;

private:
    QList<const KstvUrl*> m_pages;
    QHash<const KstvUrl*, int> m_indexes;
};
