#include "seo/SeoDuplicateGroups.h"

#include "model/KstvUrl.h"

#include <QSet>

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

SeoDuplicateGroups::Tables SeoDuplicateGroups::buildAll(const QList<KstvUrl*>& pages)
{
    Tables tables;
    tables.possibleDuplicates.reserve(pages.size());
    tables.titles.reserve(pages.size());
    tables.descriptions.reserve(pages.size());
    for (KstvUrl* page : pages) {
        if (!isSelfCanonical(*page))
            continue;
        const QString title = page->getLinkPageTitle();
        tables.possibleDuplicates[title].append(page);
        if (!title.isEmpty())
            tables.titles[title].append(page);
        const QString description = page->getMetaDescription();
        if (!description.isEmpty())
            tables.descriptions[description].append(page);
    }
    keepGroupsWithEqualSizes(tables.possibleDuplicates);
    return tables;
}

namespace {

template <typename Key>
SeoDuplicateGroups::Table groupByText(const QList<KstvUrl*>& pages, Key key)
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
