#pragma once

#include "seo/SeoDuplicateGroups.h"
#include "seo/SeoThresholds.h"

#include <QList>
#include <QSet>
#include <QString>

class KstvUrl;

/// The tags of the SEO view's filter pop-up and the page rule of each: a tag selects the pages that
/// have one SEO problem. The full report asks for the same tags, so the rules live here, apart from
/// any widget.
class SeoFilter {
public:
    enum Tag : int {
        AllPages = 0,
        MissingTitle = 1,
        PossibleDuplicates = 2,
        NoFollowInHead = 3,
        TooManyLinks = 4,
        DescriptionLength = 5,
        DuplicateTitles = 6,
        MissingDescription = 7,
        LongTitle = 8,
        DuplicateDescriptions = 9,
        KeywordStuffed = 10,
        ThinContent = 11,
        /// Lists no page: the images tab shows the images without alt text instead.
        ImagesWithoutAlt = 12,
    };

    /// The pages that share a group with at least one other page.
    struct GroupMembers {
        QSet<const KstvUrl*> possibleDuplicates;
        QSet<const KstvUrl*> sharedTitles;
        QSet<const KstvUrl*> sharedDescriptions;
    };

    SeoFilter() = default;
    SeoFilter(const SeoThresholds& thresholds, GroupMembers members);

    /// Members of groups of two or more pages of the engine's three group tables.
    static GroupMembers membersOf(const SeoDuplicateGroups::Table& possibleDuplicates,
        const SeoDuplicateGroups::Table& titles, const SeoDuplicateGroups::Table& descriptions);

    /// The tags the pop-up offers, in its order: only tags with a rule.
    static const QList<int>& offeredTags();
    /// Whether a tag has a page rule; any other tag selects no page.
    static bool hasRule(int tag);
    /// The pop-up item's title (English; shown localised).
    static QString title(int tag);

    /// Whether `page` passes the rule of `tag`.
    bool passes(int tag, const KstvUrl& page) const;

private:
    SeoThresholds m_thresholds;
    GroupMembers m_members;
};
