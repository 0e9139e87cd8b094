#pragma once

#include "viz/DotSitemapPages.h"

#include <QList>
#include <QString>

#include <utility>

/// A page set held in a list: each page's URL, depth and the indexes it links to.
class DotTestPages : public DotSitemapPages {
public:
    struct Page {
        QString url;
        int depth = 0;
        QList<int> links;
    };

    explicit DotTestPages(QList<Page> pages)
        : m_pages(std::move(pages))
    {
    }

    int pageCount() const override { return int(m_pages.size()); }
    QString url(int index) const override { return m_pages[index].url; }
    int depth(int index) const override { return m_pages[index].depth; }
    QList<int> linkTargets(int index) const override { return m_pages[index].links; }

    const QList<Page>& pages() const { return m_pages; }

private:
    QList<Page> m_pages;
};

/// A small site: a home page, two sections, a page that links back up and across, and a chain
/// of pages down to depth 7 whose page at depth 6 links back to the home page. One page links
/// twice to the same page, one to itself.
inline DotTestPages smallSite(const QString& origin = QStringLiteral("http://example.com"))
{
    return DotTestPages({
        { origin + QStringLiteral("/"), 0, { 1, 2, 0 } },
        { origin + QStringLiteral("/about.html"), 1, { 0, 3 } },
        { origin + QStringLiteral("/shop/"), 1, { 3, 3 } },
        { origin + QStringLiteral("/shop/item?id=1&view=full"), 2, { 4, 2, 3 } },
        { origin + QStringLiteral("/deep/3"), 3, { 5 } },
        { origin + QStringLiteral("/deep/4"), 4, { 6 } },
        { origin + QStringLiteral("/deep/5"), 5, { 7 } },
        { origin + QStringLiteral("/deep/6"), 6, { 0, 8 } },
        { origin + QStringLiteral("/deep/7"), 7, {} },
    });
}

/// URLs holding the characters a DOT name must escape, and those the format uses as its own
/// punctuation.
inline DotTestPages awkwardSite()
{
    return DotTestPages({
        { QStringLiteral("http://example.com/"), 0, { 1, 2, 3 } },
        { QStringLiteral("http://example.com/say\"hello\".html"), 1, { 2 } },
        { QStringLiteral("http://example.com/dir\\file\\"), 1, { 3 } },
        { QStringLiteral("http://example.com/a;b->c[d]{e}--f=g,h"), 1, { 0 } },
    });
}
