/*
 * Decides for one occurrence at a time whether it passes the filter, trying the cheapest answers
 * first: the remembered bits of its target, then its link text, then its page's URL. The two
 * pointer maps fill as the pass goes on, so a record's answer stays as it was first worked out
 * even if the record changes.
 */
#include "views/core/OccurrenceMatcher.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

// The search is built from m_filter, not from the parameter, which has been moved from by then.
OccurrenceMatcher::OccurrenceMatcher(LinkFilter filter)
    : m_filter(std::move(filter))
    , m_search(m_filter.searchText, Qt::CaseInsensitive)
    , m_targets(1 << 16)
    , m_pages(1 << 12)
{
}

bool OccurrenceMatcher::found(const QString& text) const { return m_search.indexIn(text) >= 0; }

std::uint8_t OccurrenceMatcher::targetBits(const KstvUrl* target)
{
    // Bits of 0 are remembered too, so a null pointer here means not yet tested, not failed.
    if (const std::uint8_t* known = m_targets.find(target))
        return *known;
    std::uint8_t bits = 0;
    if (!target) {
        // An occurrence without a target has no status, URL or scope: only a search of its page
        // URL or link text and the tag "all" can let it through.
        if (LinkFilter::tagConditionHolds(m_filter.tag, KstvUrl()))
            bits |= TagHolds;
    } else {
        if (!m_filter.searchText.isEmpty()
            && (found(target->getStatus(m_filter.display)) || found(target->getLinkUrl()) || found(target->getRedir())))
            bits |= SearchMatch;
        if (LinkFilter::tagConditionHolds(m_filter.tag, *target))
            bits |= TagHolds;
        // Bad stays unset when bad-only is off, so its absence then says nothing about the target.
        if (m_filter.badOnly && LinkFilter::isBad(*target, m_filter.display))
            bits |= Bad;
    }
    m_targets.insert(target, bits);
    return bits;
}

bool OccurrenceMatcher::pageMatches(const KstvUrl* page)
{
    if (!page)
        return false;
    if (page == m_lastPage)
        return m_lastPageMatches;
    bool matches = false;
    if (const bool* known = m_pages.find(page)) {
        matches = *known;
    } else {
        matches = found(page->getActualLinkUrl());
        m_pages.insert(page, matches);
    }
    m_lastPage = page;
    m_lastPageMatches = matches;
    return matches;
}

bool OccurrenceMatcher::passes(const KstvLinkInstance& occurrence)
{
    if (m_filter.isEmpty())
        return true;
    const std::uint8_t bits = targetBits(occurrence.target());
    if (!(bits & TagHolds))
        return false;
    if (m_filter.badOnly && !(bits & Bad))
        return false;
    // With bits of 2 (TagHolds alone) and a search text, the link text and page still have to be
    // tried.
    if (m_filter.searchText.isEmpty() || (bits & SearchMatch))
        return true;
    if (found(occurrence.linkText()))
        return true;
    return pageMatches(occurrence.parent());
}
