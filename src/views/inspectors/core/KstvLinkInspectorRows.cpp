/*
 * Works out the order and the texts of two tables about one record: the links to it and its
 * redirect chain. For the links, a sort key is turned into a rule, the rule orders positions in
 * the inbound list, and cells are then produced from those positions by column identifier. The
 * redirect chain is computed directly from the record's hops. Both copy functions reuse the cell
 * functions, so copied text matches what the cells give, apart from the escaping done by
 * KstvCopyText. Nothing is kept between calls.
 */
#include "views/inspectors/core/KstvLinkInspectorRows.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"
#include "views/core/LinkCells.h"
#include "views/inspectors/core/KstvCopyText.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

namespace {

// Number is used for the yes/no flags, where unset sorts before set.
enum class Comparison { CaseInsensitive, CaseSensitive, Number };

// Says how to read and compare one sort value. A rule from sortRule() has either text or flag
// filled, and the other function stays empty, so it must be tested before it is called.
struct SortRule {
    std::function<QString(const KstvLinkInstance&)> text;
    std::function<bool(const KstvLinkInstance&)> flag;
    Comparison comparison = Comparison::CaseInsensitive;
};

// Translates a sort key into a rule, or into no rule for an unknown or empty key, which
// occurrenceOrder() takes as "leave the list alone". The two lambdas wrap a getter of
// KstvLinkInstance, so a further sortable column needs just one more key test.
std::optional<SortRule> sortRule(const QString& key, bool displayPageTitle)
{
    auto text = [](QString (KstvLinkInstance::*get)() const, Comparison comparison = Comparison::CaseInsensitive) {
        return SortRule { [get](const KstvLinkInstance& o) { return (o.*get)(); }, {}, comparison };
    };
    auto flag = [](bool (KstvLinkInstance::*get)() const) {
        return SortRule { {}, [get](const KstvLinkInstance& o) { return (o.*get)(); }, Comparison::Number };
    };
    // Follows the same title setting as the "1" column in occurrenceCell(), so rows are sorted by
    // the text that is shown.
    if (key == QLatin1String("appearson"))
        return text(displayPageTitle ? &KstvLinkInstance::getOnPageTitle : &KstvLinkInstance::getOnPageUrl);
    if (key == QLatin1String("linktext"))
        return text(&KstvLinkInstance::linkText);
    if (key == QLatin1String("rel"))
        return text(&KstvLinkInstance::getRel);
    if (key == QLatin1String("hreflang"))
        return text(&KstvLinkInstance::getHreflang);
    if (key == QLatin1String("targetAttr"))
        return text(&KstvLinkInstance::getTargetAttr, Comparison::CaseSensitive);
    if (key == QLatin1String("nofollow"))
        return flag(&KstvLinkInstance::getNofollow);
    if (key == QLatin1String("noreferrer"))
        return flag(&KstvLinkInstance::getNoreferrer);
    if (key == QLatin1String("noopener"))
        return flag(&KstvLinkInstance::getNoopener);
    if (key == QLatin1String("author"))
        return flag(&KstvLinkInstance::getAuthor);
    if (key == QLatin1String("alternate"))
        return flag(&KstvLinkInstance::getAlternate);
    return std::nullopt;
}

} // namespace

// Identifier and sort key are separate names, and both are compared exactly. The first column is
// "1" for occurrenceCell() but "appearson" for sortRule(), and the target column differs only in
// case, "targetattr" against "targetAttr". Mixing them up would give the wrong cell text or no
// sorting.
QList<KstvLinkInspectorRows::Column> KstvLinkInspectorRows::occurrenceColumns()
{
    // The rarer rel flags start hidden, so a new inspector shows the page and the link first.
    return {
        { QStringLiteral("1"), localised(QStringLiteral("Appears on")), QStringLiteral("appearson") },
        { QStringLiteral("linktext"), localised(QStringLiteral("Link text")), QStringLiteral("linktext") },
        { QStringLiteral("nofollow"), QStringLiteral("nofollow"), QStringLiteral("nofollow") },
        { QStringLiteral("noreferrer"), QStringLiteral("noreferrer"), QStringLiteral("noreferrer"), true },
        { QStringLiteral("noopener"), QStringLiteral("noopener"), QStringLiteral("noopener"), true },
        { QStringLiteral("rel"), QStringLiteral("rel"), QStringLiteral("rel") },
        { QStringLiteral("author"), QStringLiteral("author"), QStringLiteral("author"), true },
        { QStringLiteral("alternate"), QStringLiteral("alternate"), QStringLiteral("alternate"), true },
        { QStringLiteral("targetattr"), localised(QStringLiteral("Target")), QStringLiteral("targetAttr") },
        { QStringLiteral("hreflang"), QStringLiteral("hreflang"), QStringLiteral("hreflang") },
    };
}

QStringList KstvLinkInspectorRows::redirectColumns()
{
    return { QStringLiteral("url"), QStringLiteral("status"), QStringLiteral("reason") };
}

// Sorts positions, not links, so the record stays unchanged. With link texts "b", "A", "a" at
// positions 0, 1, 2, a sort on "linktext" gives 1, 2, 0 ascending and 0, 1, 2 descending: "A" and
// "a" compare equal and keep their list order both ways.
QList<int> KstvLinkInspectorRows::occurrenceOrder(
    const KstvUrl& record, const QString& sortKey, bool ascending, bool displayPageTitle)
{
    const OccurrenceArray& inbound = record.getInboundInstances();
    QList<int> order(inbound.size());
    std::iota(order.begin(), order.end(), 0);
    const std::optional<SortRule> rule = sortRule(sortKey, displayPageTitle);
    if (!rule)
        return order;

    // Each value is read once, not once per comparison.
    struct Keyed {
        int position;
        QString text;
        bool flag;
    };
    QList<Keyed> keyed;
    keyed.reserve(order.size());
    for (int position : order) {
        const KstvLinkInstance* o = inbound.at(position);
        // A null entry sorts as empty text and an unset flag, and keeps its place in the result,
        // so the order has as many entries as the inbound list.
        keyed.append({ position, o && rule->text ? rule->text(*o) : QString(), o && rule->flag && rule->flag(*o) });
    }
    auto less = [&rule](const Keyed& a, const Keyed& b) {
        switch (rule->comparison) {
        case Comparison::Number:
            return a.flag < b.flag;
        case Comparison::CaseSensitive:
            return a.text.compare(b.text, Qt::CaseSensitive) < 0;
        case Comparison::CaseInsensitive:
            break;
        }
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    };
    // Descending swaps the arguments instead of reversing the sorted result, which would also
    // reverse the order of equal rows.
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&less](const Keyed& a, const Keyed& b) { return less(b, a); });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        order[i] = keyed.at(i).position;
    return order;
}

// Picks the value by column identifier. Just the first column depends on the title setting.
QString KstvLinkInspectorRows::occurrenceCell(
    const KstvLinkInstance& occurrence, const QString& identifier, bool displayPageTitle)
{
    if (identifier == QLatin1String("1"))
        return displayPageTitle ? occurrence.getOnPageTitle() : occurrence.getOnPageUrl();
    // The rel flags, rel, target attribute and hreflang read as in the link views.
    static const QStringList shared { QStringLiteral("nofollow"), QStringLiteral("noreferrer"),
        QStringLiteral("noopener"), QStringLiteral("author"), QStringLiteral("alternate"), QStringLiteral("rel"),
        QStringLiteral("targetattr"), QStringLiteral("hreflang") };
    if (shared.contains(identifier))
        return LinkCells::occurrenceText(occurrence, identifier, LinkViewOptions());
    // Any identifier not handled above, "linktext" among them, shows the link text.
    return occurrence.linkText();
}

QString KstvLinkInspectorRows::occurrencesCopyText(
    const KstvUrl& record, const QList<int>& positions, const QStringList& identifiers, bool displayPageTitle)
{
    const OccurrenceArray& inbound = record.getInboundInstances();
    QList<QStringList> rows;
    for (int position : positions) {
        // Positions may come from an earlier reading of the list, so those outside it and null
        // entries are left out, and the copy can have fewer rows than positions.
        if (position < 0 || position >= inbound.size() || !inbound.at(position))
            continue;
        QStringList row;
        for (const QString& identifier : identifiers)
            row.append(occurrenceCell(*inbound.at(position), identifier, displayPageTitle));
        rows.append(row);
    }
    return KstvCopyText::tabSeparated(rows);
}

// The extra row is for the last address reached, so a record without redirects still has one row.
int KstvLinkInspectorRows::redirectRowCount(const KstvUrl& record) { return int(record.getRedirTable().size()) + 1; }

QString KstvLinkInspectorRows::reasonText(int reason)
{
    switch (reason) {
    case KstvRedirectHop::HttpRedirect:
        return localised(QStringLiteral("http"));
    case KstvRedirectHop::MetaRefresh:
        return localised(QStringLiteral("html meta refresh"));
    case KstvRedirectHop::RefreshHeader:
        return localised(QStringLiteral("response header field"));
    }
    // A value outside the three known reasons gives an empty text.
    return QStringLiteral("");
}

// Each hop is spread over two rows: its status and reason stand beside the address that
// redirected, its url one row further down. With two hops, row 0 shows the link's own URL with the
// status of hop 0, row 1 the url of hop 0 with the status of hop 1, and row 2 the url of hop 1
// with the final status and no reason.
QString KstvLinkInspectorRows::redirectCell(const KstvUrl& record, int row, const QString& identifier)
{
    const QList<KstvRedirectHop> hops = record.getRedirTable();
    const int last = int(hops.size());
    // A row equal to the number of hops is valid, being the final address.
    if (row < 0 || row > last)
        return QStringLiteral("");
    if (identifier == QLatin1String("url"))
        return row == 0 ? record.getLinkUrl() : hops.at(row - 1).url;
    if (identifier == QLatin1String("status"))
        return row < last ? hops.at(row).status : record.getFinalStatus();
    if (identifier == QLatin1String("reason"))
        return row < last ? reasonText(hops.at(row).reason) : QStringLiteral("");
    return QStringLiteral("");
}

// Builds the rows through redirectCell(), so an unknown identifier gives an empty field and the
// columns stay aligned.
QString KstvLinkInspectorRows::redirectChainCopyText(const KstvUrl& record, const QStringList& identifiers)
{
    QList<QStringList> rows;
    const int count = redirectRowCount(record);
    for (int row = 0; row < count; ++row) {
        QStringList fields;
        for (const QString& identifier : identifiers)
            fields.append(redirectCell(record, row, identifier));
        rows.append(fields);
    }
    return KstvCopyText::tabSeparated(rows);
}
