#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

/// A site's sitemap rules, each a dictionary {contains, priority, update, match}, in the site's
/// order. A rule's "priority" overrides the depth default priority of the pages it matches and
/// its "update" their change frequency.
class SitemapRules {
public:
    SitemapRules() = default;
    /// Entries that are not dictionaries, or have no "contains", are never matched.
    explicit SitemapRules(const QVariantList& rules);

    /// The last rule that matches `url`: with match on `url` equals its contains text; with match
    /// off the contains text occurs in `url`, letters compared without case. An empty contains
    /// text never matches.
    std::optional<QVariantMap> ruleThatApplies(const QString& url) const;

    /// The applying rule's "priority" and "update" texts; empty when no rule applies or it has none.
    QString priorityFor(const QString& url) const;
    QString updateFor(const QString& url) const;

    bool isEmpty() const { return m_rules.isEmpty(); }

private:
    const QVariantMap* find(const QString& url) const;

    struct Rule {
        QString contains;
        bool match = false;
        QVariantMap values;
    };
    QList<Rule> m_rules;
};
