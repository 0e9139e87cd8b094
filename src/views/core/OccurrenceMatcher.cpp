#include "views/core/OccurrenceMatcher.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

OccurrenceMatcher::OccurrenceMatcher(LinkFilter filter)
    : m_filter(std::move(filter))
{
}

std::uint8_t OccurrenceMatcher::targetBits(const KstvUrl* target)
{
    const auto found = m_targets.find(target);
    if (found != m_targets.end())
        return found->second;
    std::uint8_t bits = 0;
    if (!target) {
        // An occurrence without a target has no status, URL or scope: only a search of its page
        // URL or link text and the tag "all" can let it through.
        if (LinkFilter::tagConditionHolds(m_filter.tag, KstvUrl()))
            bits |= TagHolds;
    } else {
        const QString& text = m_filter.searchText;
        if (!text.isEmpty()
            && (target->getStatus().contains(text, Qt::CaseInsensitive)
                || target->getLinkUrl().contains(text, Qt::CaseInsensitive)
                || target->getRedir().contains(text, Qt::CaseInsensitive)))
            bits |= SearchMatch;
        if (LinkFilter::tagConditionHolds(m_filter.tag, *target))
            bits |= TagHolds;
        if (m_filter.badOnly && LinkFilter::isBad(*target))
            bits |= Bad;
    }
    m_targets.emplace(target, bits);
    return bits;
}

bool OccurrenceMatcher::pageMatches(const KstvUrl* page)
{
    if (!page)
        return false;
    const auto found = m_pages.find(page);
    if (found != m_pages.end())
        return found->second;
    const bool matches = page->getActualLinkUrl().contains(m_filter.searchText, Qt::CaseInsensitive);
    m_pages.emplace(page, matches);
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
    if (m_filter.searchText.isEmpty() || (bits & SearchMatch))
        return true;
    if (occurrence.linkText().contains(m_filter.searchText, Qt::CaseInsensitive))
        return true;
    return pageMatches(occurrence.parent());
}
