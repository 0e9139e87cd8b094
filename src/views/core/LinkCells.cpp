/*
 * Maps a column identifier to the text of one link occurrence's cell. Facts about the link itself,
 * such as its text or rel attributes, come from the occurrence; the page column comes from its
 * parent, and size and scope from its target. Identifiers without a branch here are passed on to
 * the target record.
 */
#include "views/core/LinkCells.h"

#include "model/CommonFunctions.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/Localiser.h"

namespace LinkCells {

QString yesNo(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

QString scopeText(const KstvUrl& record)
{
    return localised(record.isInternal() ? QStringLiteral("Internal") : QStringLiteral("External"));
}

// Only zero is blank: 0 gives "" and 3 gives "3".
QString redirectCountText(int count) { return count == 0 ? QStringLiteral("") : QString::number(count); }

QString occurrenceText(const KstvLinkInstance& occurrence, const QString& identifier, const LinkViewOptions& options)
{
    // Either pointer may be null, so the branches that use them test first and fall back to an
    // empty text.
    const KstvUrl* target = occurrence.target();
    const KstvUrl* page = occurrence.parent();
    if (identifier == QLatin1String("status"))
        return occurrence.getStatus(options.model);
    // Several columns are accepted under two spellings. The comparison is case-sensitive, so a
    // third spelling would fall through to the target's field lookup at the end.
    if (identifier == QLatin1String("linkurl") || identifier == QLatin1String("linkUrl"))
        return occurrence.getLinkUrl();
    if (identifier == QLatin1String("redir"))
        return occurrence.getRedir();
    // A null text becomes an empty, non-null one, so callers get the same kind of value whether or
    // not the link has text.
    if (identifier == QLatin1String("linktext") || identifier == QLatin1String("linkText"))
        return occurrence.linkText().isNull() ? QStringLiteral("") : occurrence.linkText();
    if (identifier == QLatin1String("onpageurl") || identifier == QLatin1String("onPageUrl")) {
        if (!page)
            return QStringLiteral("");
        return options.pageTitles ? page->getLinkPageTitle() : page->getActualLinkUrl();
    }
    if (identifier == QLatin1String("distance"))
        return QString::number(occurrence.getDistance());
    if (identifier == QLatin1String("filesize")) {
        // The size is blank when there is no target, when the target is not a good link, or when
        // the size is practically zero; the small threshold avoids comparing for exact equality
        // with 0.
        if (!target || !target->isGoodLink() || target->getFilesize() < 0.001)
            return QStringLiteral("");
        return CommonFunctions::formatBytes(target->getFilesize());
    }
    if (identifier == QLatin1String("nofollow"))
        return yesNo(occurrence.getNofollow());
    if (identifier == QLatin1String("noreferrer"))
        return yesNo(occurrence.getNoreferrer());
    if (identifier == QLatin1String("noopener"))
        return yesNo(occurrence.getNoopener());
    if (identifier == QLatin1String("author"))
        return yesNo(occurrence.getAuthor());
    if (identifier == QLatin1String("alternate"))
        return yesNo(occurrence.getAlternate());
    if (identifier == QLatin1String("internal"))
        return target ? scopeText(*target) : QStringLiteral("");
    if (identifier == QLatin1String("rel"))
        return occurrence.getRel().isNull() ? QStringLiteral("") : occurrence.getRel();
    if (identifier == QLatin1String("hreflang"))
        return occurrence.getHreflang();
    if (identifier == QLatin1String("targetattr") || identifier == QLatin1String("targetAttr"))
        return occurrence.getTargetAttr();
    if (identifier == QLatin1String("redirectCount"))
        return redirectCountText(occurrence.getRedirectCount());
    // A new column needs a branch above only if its value belongs to the occurrence or needs
    // special formatting; otherwise the record answers by name.
    return target ? target->getFieldByName(identifier, options.model) : QStringLiteral("");
}

}
