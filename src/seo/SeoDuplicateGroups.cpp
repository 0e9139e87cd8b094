#include "seo/SeoDuplicateGroups.h"

#include "model/KstvUrl.h"

#include <QSet>

#include <vector>

bool SeoDuplicateGroups::isSelfCanonical(KstvUrl& page) { return page.canonicalMatchesUrl(); }

namespace {

// Keeps the groups in which two different pages have the same size; collection members are
// distinct records (one per actual URL), so a size seen twice belongs to two different pages.
void keepGroupsWithEqualSizes(SeoDuplicateGroups::Table& table)
{
    for (auto it = table.begin(); it != table.end();) {
        bool sameSize = false;
        if (it->size() >= 2) {
            QSet<std::int64_t> sizes;
            sizes.reserve(it->size());
            for (const KstvUrl* member : std::as_const(*it)) {
                const std::int64_t size = member->getFileSizeInBytes();
                if (sizes.contains(size)) {
                    sameSize = true;
                    break;
                }
                sizes.insert(size);
            }
        }
        if (sameSize)
            ++it;
        else
            it = table.erase(it);
    }
}

}

SeoDuplicateGroups::Table SeoDuplicateGroups::buildPossibleDuplicates(const QList<KstvUrl*>& pages)
{
    Table table;
    table.reserve(pages.size());
    for (KstvUrl* page : pages) {
        if (isSelfCanonical(*page))
            table[page->getLinkPageTitle()].append(page);
    }
    keepGroupsWithEqualSizes(table);
    return table;
}

namespace {

template <typename Key> SeoDuplicateGroups::Table groupByText(const QList<KstvUrl*>& pages, Key key)
{
    SeoDuplicateGroups::Table table;
    table.reserve(pages.size());
    for (KstvUrl* page : pages) {
        const QString text = key(*page);
        if (!text.isEmpty() && SeoDuplicateGroups::isSelfCanonical(*page))
            table[text].append(page);
    }
    return table;
}

}

SeoDuplicateGroups::Table SeoDuplicateGroups::buildDuplicateTitles(const QList<KstvUrl*>& pages)
{
    return groupByText(pages, [](const KstvUrl& page) { return page.getLinkPageTitle(); });
}

SeoDuplicateGroups::Table SeoDuplicateGroups::buildDuplicateDescriptions(const QList<KstvUrl*>& pages)
{
    return groupByText(pages, [](const KstvUrl& page) { return page.getMetaDescription(); });
}

namespace {

std::int32_t membersOfGroups(const SeoDuplicateGroups::Table& table, qsizetype smallest)
{
    std::int32_t members = 0;
    for (const QList<KstvUrl*>& group : table) {
        if (group.size() >= smallest)
            members += std::int32_t(group.size());
    }
    return members;
}

std::int32_t membersOfGroups(const QHash<QString, std::int32_t>& sizes)
{
    std::int32_t members = 0;
    for (const std::int32_t size : sizes) {
        if (size >= 2)
            members += size;
    }
    return members;
}

// A title group as the possible-duplicate test needs it: its size, and whether two members have
// the same size in bytes (the sizes seen are kept only once a group has a second member).
struct SizedGroup {
    std::int32_t members = 0;
    std::int64_t firstSize = 0;
    qsizetype sizesIndex = -1;
    bool sameSize = false;
};

}

// Every member of a group is a self-canonical page and each page sits in one group per table, so a
// table's qualifying groups add up to the pages that count.
SeoDuplicateGroups::Counts SeoDuplicateGroups::countMembers(
    const Table& possibleDuplicates, const Table& titles, const Table& descriptions)
{
    return { membersOfGroups(possibleDuplicates, 1), membersOfGroups(titles, 2), membersOfGroups(descriptions, 2) };
}

SeoDuplicateGroups::Counts SeoDuplicateGroups::countMembers(const QList<KstvUrl*>& pages)
{
    QHash<QString, SizedGroup> byTitle;
    QHash<QString, std::int32_t> titles;
    QHash<QString, std::int32_t> descriptions;
    byTitle.reserve(pages.size());
    titles.reserve(pages.size());
    descriptions.reserve(pages.size());
    std::vector<QSet<std::int64_t>> sizeSets;
    for (KstvUrl* page : pages) {
        if (!isSelfCanonical(*page))
            continue;
        const QString title = page->getLinkPageTitle();
        const std::int64_t size = page->getFileSizeInBytes();
        SizedGroup& group = byTitle[title];
        if (group.members == 0) {
            group.firstSize = size;
        } else if (!group.sameSize) {
            if (group.sizesIndex < 0) {
                group.sizesIndex = qsizetype(sizeSets.size());
                sizeSets.push_back({ group.firstSize });
            }
            QSet<std::int64_t>& sizes = sizeSets[std::size_t(group.sizesIndex)];
            group.sameSize = sizes.contains(size);
            sizes.insert(size);
        }
        ++group.members;
        if (!title.isEmpty())
            ++titles[title];
        const QString description = page->getMetaDescription();
        if (!description.isEmpty())
            ++descriptions[description];
    }
    Counts counts;
    for (const SizedGroup& group : std::as_const(byTitle)) {
        if (group.sameSize)
            counts.possibleDuplicates += group.members;
    }
    counts.titles = membersOfGroups(titles);
    counts.descriptions = membersOfGroups(descriptions);
    return counts;
}
