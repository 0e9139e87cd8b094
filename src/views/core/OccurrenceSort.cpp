/*
 * Turns a column key into one rank per occurrence and reorders the rows by those ranks. The key is
 * looked up in a fixed table, the matching case picks which value to read and whether it belongs
 * to the target, the page or the occurrence itself, and RankedSort does the ranking and the
 * moving. Values are read while the ranks are made, so changes to the records afterwards do not
 * alter the order.
 */
#include "views/core/OccurrenceSort.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <QHash>

namespace OccurrenceSort {

namespace {

    // A new sortable column needs a value here, an entry in the key table and a case in ranks().
    enum class Field {
        Status,
        LinkUrl,
        Redir,
        LinkText,
        OnPage,
        Timestamp,
        Distance,
        FileSize,
        Nofollow,
        Noreferrer,
        Noopener,
        Author,
        Alternate,
        Rel,
        Hreflang,
        Internal,
        TargetAttr,
        RedirectCount,
    };

    // The only place where keys are recognised, so knowsKey() and ranks() agree on which keys
    // sort.
    std::optional<Field> fieldForKey(const QString& key)
    {
        // Built on the first call and shared by later ones. Keys must be written in lower case
        // here, because the look-up lowers the key it is given.
        static const QHash<QString, Field> fields {
            { QStringLiteral("status"), Field::Status },
            { QStringLiteral("linkurl"), Field::LinkUrl },
            { QStringLiteral("redir"), Field::Redir },
            { QStringLiteral("linktext"), Field::LinkText },
            { QStringLiteral("onpageurl"), Field::OnPage },
            { QStringLiteral("timestamp"), Field::Timestamp },
            { QStringLiteral("distance"), Field::Distance },
            { QStringLiteral("filesize"), Field::FileSize },
            { QStringLiteral("nofollow"), Field::Nofollow },
            { QStringLiteral("noreferrer"), Field::Noreferrer },
            { QStringLiteral("noopener"), Field::Noopener },
            { QStringLiteral("author"), Field::Author },
            { QStringLiteral("alternate"), Field::Alternate },
            { QStringLiteral("rel"), Field::Rel },
            { QStringLiteral("hreflang"), Field::Hreflang },
            { QStringLiteral("internal"), Field::Internal },
            { QStringLiteral("targetattr"), Field::TargetAttr },
            { QStringLiteral("redirectcount"), Field::RedirectCount },
        };
        // Both "linkUrl" and "LINKURL" become "linkurl" and find Field::LinkUrl.
        const auto found = fields.constFind(key.toLower());
        if (found == fields.constEnd())
            return std::nullopt;
        return *found;
    }

    const KstvUrl* targetOf(const KstvLinkInstance& o) { return o.target(); }
    const KstvUrl* pageOf(const KstvLinkInstance& o) { return o.parent(); }

    // Reads the text once per distinct target, however many rows point to it. Rows without a
    // target share the empty text, so they rank together with empty values, ahead of other texts
    // when ascending.
    template <class TextOf> RankedSort::Ranks byTarget(const std::vector<KstvLinkInstance*>& rows, TextOf textOf)
    {
        return RankedSort::ranksByEntityText(
            rows, targetOf, [&textOf](const KstvUrl* target) { return target ? textOf(*target) : QString(); });
    }

}

bool knowsKey(const QString& key) { return fieldForKey(key).has_value(); }

std::optional<RankedSort::Ranks> ranks(
    const std::vector<KstvLinkInstance*>& rows, const QString& key, const LinkViewOptions& options)
{
    // An unknown key gives no ranks at all, which sort() can tell apart from the empty ranks of an
    // empty row list.
    const std::optional<Field> field = fieldForKey(key);
    if (!field)
        return std::nullopt;
    switch (*field) {
    case Field::Status:
        // The shown status depends on the display settings, so ranks made under other settings may
        // not match what the view shows. Capturing options by reference is enough because the
        // lambda runs before this call returns.
        return byTarget(rows, [&options](const KstvUrl& t) { return t.getStatus(options.model); });
    case Field::LinkUrl:
        return byTarget(rows, [](const KstvUrl& t) { return t.getLinkUrl(); });
    case Field::Redir:
        return byTarget(rows, [](const KstvUrl& t) { return t.getRedir(); });
    case Field::Timestamp:
        return byTarget(rows, [](const KstvUrl& t) { return t.getTimestampText(); });
    case Field::Internal:
        return byTarget(rows, [](const KstvUrl& t) { return LinkCells::scopeText(t); });
    case Field::OnPage:
        return RankedSort::ranksByEntityText(rows, pageOf, [&options](const KstvUrl* page) {
            if (!page)
                return QString();
            // The order follows what pageTitles selects, so the rows must be ranked again when
            // that option changes.
            return options.pageTitles ? page->getLinkPageTitle() : page->getActualLinkUrl();
        });
    case Field::LinkText:
        // Texts "b", "a", "B" get the ranks 2, 0, 1: folding puts "a" first, and the plain
        // comparison then puts "B" before "b".
        return RankedSort::ranksByText(rows, [](const KstvLinkInstance& o) { return o.linkText(); });
    case Field::Rel:
        return RankedSort::ranksByText(rows, [](const KstvLinkInstance& o) { return o.getRel(); });
    case Field::Hreflang:
        return RankedSort::ranksByText(rows, [](const KstvLinkInstance& o) { return o.getHreflang(); });
    case Field::TargetAttr:
        return RankedSort::ranksByText(rows, [](const KstvLinkInstance& o) { return o.getTargetAttr(); });
    case Field::Distance:
        // Numbers are compared as doubles, and equal ones share a rank: 500, 20, 500 give the
        // ranks 1, 0, 1.
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getDistance(); });
    case Field::FileSize:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getTargetsize(); });
    case Field::RedirectCount:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getRedirectCount(); });
    case Field::Nofollow:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getNofollow(); });
    case Field::Noreferrer:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getNoreferrer(); });
    case Field::Noopener:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getNoopener(); });
    case Field::Author:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getAuthor(); });
    case Field::Alternate:
        return RankedSort::ranksByNumber(rows, [](const KstvLinkInstance& o) { return o.getAlternate(); });
    }
    return std::nullopt;
}

// Rows of equal rank keep their earlier order in both directions, so sorting by one key and then
// another leaves the first as the tie-break. With ranks 1, 0, 1, ascending gives the old rows 1,
// 0, 2 and descending gives 0, 2, 1.
void sort(std::vector<KstvLinkInstance*>& rows, const QString& key, bool ascending, const LinkViewOptions& options)
{
    const std::optional<RankedSort::Ranks> ranked = ranks(rows, key, options);
    if (ranked)
        RankedSort::apply(rows, *ranked, ascending);
}

}
