#pragma once

#include "views/core/LinkCells.h"
#include "views/core/LinkFilter.h"
#include "views/core/SortState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class KstvLinkInstance;
class KstvUrl;

/// The rows of the by-page view: the crawled pages that need attention under the view's filter,
/// and under each page its links that pass the filter (occurrence form).
///
/// A page is listed when one of its links leads to a record the by-link view would list: a target
/// that passes the search and the tag in record form and, with bad-only on, is in the bad
/// collection. So a search that matches only a link's text lists no page, although the link itself
/// would pass; and a listed page may show no links when none passes the occurrence form. The test
/// is made here from the same filter rather than read from flags another view leaves on the
/// records, so the list never depends on which view filtered last.
///
/// The pages and the links under them sort separately: a sort by "linkUrl" orders the pages; a
/// sort by a link column orders the links inside each page and keeps the pages' order.
class ByPageRows {
public:
    /// The page records, one per actual URL, in the order to show them (copied: a list of
    /// pointers). Filters again.
    void setPages(std::vector<KstvUrl*> pages);
    /// Forgets the rows, the filter and the sort, as for a new scan.
    void clear();
    void setOptions(const LinkViewOptions& options) { m_options = options; }

    void filter(const LinkFilter& filter);
    const LinkFilter& currentFilter() const { return m_filter; }
    /// "linkUrl" sorts the pages (an empty key restores their order); any other key the links.
    void sortBy(const SortState& sort);

    std::size_t pageCount() const { return m_pages.size(); }
    std::size_t rowCount() const { return m_listed.size(); }
    KstvUrl* pageAt(std::size_t row) const { return row < m_listed.size() ? m_listed[row].page : nullptr; }
    std::span<KstvLinkInstance* const> children(std::size_t row) const;
    /// Bytes the view's own lists take.
    std::size_t listBytes() const
    {
        return m_listed.capacity() * sizeof(Listed) + m_children.capacity() * sizeof(KstvLinkInstance*);
    }

    /// Link-column keys that order the links under a page.
    static bool isLinkKey(const QString& key);

private:
    struct Listed {
        KstvUrl* page = nullptr;
        // Range in m_children; unused (0, 0) while the page's own list is shown as it is.
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };

    void rebuild();
    void orderPages();
    void sortChildren();

    std::vector<KstvUrl*> m_pages;
    std::vector<Listed> m_listed;
    std::vector<KstvLinkInstance*> m_children;
    bool m_ownChildren = false;
    LinkViewOptions m_options;
    LinkFilter m_filter;
    SortState m_pageSort;
    SortState m_childSort;
};
