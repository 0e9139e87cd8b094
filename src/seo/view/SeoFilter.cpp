/*
 * Decides whether one page belongs under a numbered filter tag, and supplies the tags' menu order
 * and titles. Most rules look only at the page itself, some of them against the thresholds given
 * at construction. The three duplicate rules depend on other pages, so membersOf first flattens
 * the duplicate groups into sets of page pointers, which the constructor takes over and passes
 * looks up. The sets are a snapshot: groups that change later need a new call to membersOf and a
 * new filter.
 */
#include "seo/view/SeoFilter.h"

#include "model/KstvUrl.h"
#include "seo/SeoPageRules.h"

namespace {

// Adds to the set, so a page that sits in several groups counts once and earlier members stay.
void addMembersOfSharedGroups(const SeoDuplicateGroups::Table& table, QSet<const KstvUrl*>& members)
{
    for (const QList<KstvUrl*>& group : table) {
        // A group of one page shares its value with no other page. Groups of sizes 1, 3 and 0
        // therefore add three pages.
        if (group.size() < 2)
            continue;
        for (const KstvUrl* page : group)
            members.insert(page);
    }
}

} // namespace

SeoFilter::SeoFilter(const SeoThresholds& thresholds, GroupMembers members)
    : m_thresholds(thresholds)
    , m_members(std::move(members))
{
}

SeoFilter::GroupMembers SeoFilter::membersOf(const SeoDuplicateGroups::Table& possibleDuplicates,
    const SeoDuplicateGroups::Table& titles, const SeoDuplicateGroups::Table& descriptions)
{
    GroupMembers members;
    addMembersOfSharedGroups(possibleDuplicates, members.possibleDuplicates);
    addMembersOfSharedGroups(titles, members.sharedTitles);
    addMembersOfSharedGroups(descriptions, members.sharedDescriptions);
    return members;
}

const QList<int>& SeoFilter::offeredTags()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<int> tags { AllPages, MissingTitle, LongTitle, DuplicateTitles, MissingDescription,
        DescriptionLength, DuplicateDescriptions, PossibleDuplicates, NoFollowInHead, TooManyLinks, KeywordStuffed,
        ThinContent, ImagesWithoutAlt };
    return tags;
}

// A plain range check: it holds only while AllPages is the lowest tag, ImagesWithoutAlt the
// highest and no number between them is unused.
bool SeoFilter::hasRule(int tag) { return tag >= AllPages && tag <= ImagesWithoutAlt; }

QString SeoFilter::title(int tag)
{
    switch (tag) {
    case AllPages:
        return QStringLiteral("All pages");
    case MissingTitle:
        return QStringLiteral("Missing title");
    case PossibleDuplicates:
        return QStringLiteral("Possible duplicate pages");
    case NoFollowInHead:
        return QStringLiteral("Nofollow in the head");
    case TooManyLinks:
        return QStringLiteral("Too many links");
    case DescriptionLength:
        return QStringLiteral("Description too long or too short");
    case DuplicateTitles:
        return QStringLiteral("Duplicate titles");
    case MissingDescription:
        return QStringLiteral("Missing description");
    case LongTitle:
        return QStringLiteral("Title too long");
    case DuplicateDescriptions:
        return QStringLiteral("Duplicate descriptions");
    case KeywordStuffed:
        return QStringLiteral("Keyword stuffed");
    case ThinContent:
        return QStringLiteral("Thin content");
    case ImagesWithoutAlt:
        return QStringLiteral("Images without alt text");
    default:
        // An unknown tag gives a null string.
        return QString();
    }
}

bool SeoFilter::passes(int tag, const KstvUrl& page) const
{
    switch (tag) {
    case AllPages:
        return true;
    case MissingTitle:
        return SeoPageRules::isUntitled(page);
    case PossibleDuplicates:
        // Matches by address, not content: the page must be the same object that the groups
        // pointed to.
        return m_members.possibleDuplicates.contains(&page);
    case NoFollowInHead:
        return page.getHeadContainsNoFollow();
    case TooManyLinks:
        return SeoPageRules::hasTooManyLinks(page, m_thresholds);
    case DescriptionLength:
        return SeoPageRules::hasDescriptionOfWrongLength(page, m_thresholds);
    case DuplicateTitles:
        return m_members.sharedTitles.contains(&page);
    case MissingDescription:
        return SeoPageRules::hasNoDescription(page);
    case LongTitle:
        return SeoPageRules::hasLongTitle(page, m_thresholds);
    case DuplicateDescriptions:
        return m_members.sharedDescriptions.contains(&page);
    case KeywordStuffed:
        return page.isKeywordStuffed();
    case ThinContent:
        return SeoPageRules::isThinContent(page, m_thresholds);
    default:
        // Images without alt text list no page, nor does a tag without a rule.
        return false;
    }
}
