/*
 * Keeps the usable entries of a site's rule list and finds the one that applies to a URL. The
 * public lookups share find(), so they agree on the rule.
 */
#include "sitemap/SitemapRules.h"

SitemapRules::SitemapRules(const QVariantList& rules)
{
    m_rules.reserve(rules.size());
    for (const QVariant& entry : rules) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap values = entry.toMap();
        const QString contains = values.value(QStringLiteral("contains")).toString();
        // Every URL holds the empty text: such a rule would take over the whole site.
        if (contains.isEmpty())
            continue;
        const bool match = values.value(QStringLiteral("match")).toBool();
        // The pattern was copied out beforehand, since the dictionary is moved away here.
        m_rules.append({ contains, match, std::move(values) });
    }
}

// The pointer refers into m_rules and lasts as long as the rules do.
const QVariantMap* SitemapRules::find(const QString& url) const
{
    // Searching backwards lets later rules win: with "/blog" then "/blog/news", a URL holding
    // "/blog/news" gets the second.
    for (auto rule = m_rules.crbegin(); rule != m_rules.crend(); ++rule) {
        const bool matches = rule->match ? url == rule->contains : url.contains(rule->contains, Qt::CaseInsensitive);
        if (matches)
            return &rule->values;
    }
    return nullptr;
}

std::optional<QVariantMap> SitemapRules::ruleThatApplies(const QString& url) const
{
    if (const QVariantMap* rule = find(url))
        return *rule;
    return std::nullopt;
}

QString SitemapRules::priorityFor(const QString& url) const
{
    const QVariantMap* rule = find(url);
    return rule ? rule->value(QStringLiteral("priority")).toString() : QString();
}

QString SitemapRules::updateFor(const QString& url) const
{
    const QVariantMap* rule = find(url);
    return rule ? rule->value(QStringLiteral("update")).toString() : QString();
}
