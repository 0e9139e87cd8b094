/*
 * Keeps one RobotsRules per origin in a plain list: add replaces the entry of an origin already
 * present, and the queries let the first entry matching the URL's origin decide.
 */
#include "crawl/RobotsRuleSet.h"

void RobotsRuleSet::add(RobotsRules rules)
{
    for (RobotsRules& known : m_origins) {
        if (known.sameOriginAs(rules)) {
            known = std::move(rules);
            return;
        }
    }
    m_origins.push_back(std::move(rules));
}

bool RobotsRuleSet::knowsOriginOf(const Url& url) const
{
    for (const RobotsRules& rules : m_origins) {
        if (rules.isForOriginOf(url))
            return true;
    }
    return false;
}

bool RobotsRuleSet::disallows(const Url& url) const
{
    for (const RobotsRules& rules : m_origins) {
        if (rules.isForOriginOf(url))
            return rules.disallows(url);
    }
    return false;
}

bool RobotsRuleSet::disallows(const QString& url) const
{
    // Before any rules are added nothing can be blocked, so the text is not parsed.
    if (m_origins.empty())
        return false;
    const std::optional<Url> parsed = Url::parse(url);
    return parsed && disallows(*parsed);
}
