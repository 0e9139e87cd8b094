#pragma once

#include "views/core/LinkFilter.h"
#include "views/core/PointerMap.h"

#include <QStringMatcher>

#include <cstdint>

class KstvLinkInstance;
class KstvUrl;

/// The link-view filter in occurrence form, for one pass over a scan's occurrences: the search
/// text in the target's shown status, link URL and redirect target, the carrying page's actual URL
/// or the link text (ignoring case); the tag's condition and the bad rule on the target.
///
/// A scan has about ten occurrences per record, so what depends only on the target or only on the
/// page is worked out once per record and remembered for the rest of the pass. Make a new matcher
/// for each pass: records change between passes.
class OccurrenceMatcher {
public:
    explicit OccurrenceMatcher(LinkFilter filter);

    const LinkFilter& filter() const { return m_filter; }

    bool passes(const KstvLinkInstance& occurrence);

private:
    enum TargetBits : std::uint8_t { SearchMatch = 1, TagHolds = 2, Bad = 4 };

    std::uint8_t targetBits(const KstvUrl* target);
    bool pageMatches(const KstvUrl* page);
    bool found(const QString& text) const;

    LinkFilter m_filter;
    QStringMatcher m_search;
    PointerMap<std::uint8_t> m_targets;
    PointerMap<bool> m_pages;
    // Occurrences come page by page, so the last page's answer serves most of them.
    const KstvUrl* m_lastPage = nullptr;
    bool m_lastPageMatches = false;
};
