#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class KstvUrl;

/// The three group tables of the SEO page collection, each a text (title or description) to
/// the pages that share it, members in collection order. Only self-canonical pages (no canonical
/// URL, or one naming the page itself) are members: a page that names another URL as its
/// canonical is not a duplicate of anything.
class SeoDuplicateGroups {
public:
    using Table = QHash<QString, QList<KstvUrl*>>;

    /// Possible duplicates: pages under their title (the empty title is a key like any other),
    /// keeping only groups in which at least two different pages have the same size in bytes;
    /// such a group keeps all its members.
    static Table buildPossibleDuplicates(const QList<KstvUrl*>& pages);
    /// Pages with a non-empty title, under it; single-page groups included.
    static Table buildDuplicateTitles(const QList<KstvUrl*>& pages);
    /// Pages with a non-empty meta description, under it; single-page groups included.
    static Table buildDuplicateDescriptions(const QList<KstvUrl*>& pages);

    /// How many pages belong to a possible-duplicate group, to a title group of two or more and to
    /// a description group of two or more: what the summary counts.
    struct Counts {
        std::int32_t possibleDuplicates = 0;
        std::int32_t titles = 0;
        std::int32_t descriptions = 0;
    };
    /// The counts from tables already built.
    static Counts countMembers(const Table& possibleDuplicates, const Table& titles, const Table& descriptions);
    /// The same counts without building the tables (no list per group), for a summary that no
    /// one asked the groups of.
    static Counts countMembers(const QList<KstvUrl*>& pages);

    /// Whether `page` may be a member of a group.
    static bool isSelfCanonical(KstvUrl& page);
};
