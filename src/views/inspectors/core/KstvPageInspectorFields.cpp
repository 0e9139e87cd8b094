/*
 * Turns one crawled page into the display texts of an inspector. of() reads what it needs from the
 * page record and stores texts and flags, so the filled struct holds no pointer to the record.
 * windowTitle() and metaTagCell() work on their own for the caption and the table cells. No
 * function here keeps state between calls, so their order is free.
 */
#include "views/inspectors/core/KstvPageInspectorFields.h"

#include "model/KstvMetaTag.h"
#include "model/KstvUrl.h"
#include "platform/Localiser.h"

QString KstvPageInspectorFields::secondsText(double seconds)
{
    // The negated test also catches NaN, which a test for seconds <= 0 would let through. A time
    // of 1.5 becomes 1.5000 followed by the localised word.
    if (!(seconds > 0))
        return QStringLiteral("");
    return QStringLiteral("%1 %2").arg(seconds, 0, 'f', 4).arg(localised(QStringLiteral("seconds")));
}

KstvPageInspectorFields KstvPageInspectorFields::of(const KstvUrl& page, const ModelSettings& display)
{
    KstvPageInspectorFields f;
    f.url = page.getLinkUrl();
    f.title = page.getLinkPageTitle();
    f.distance = QString::number(page.getDistanceFromHome());
    f.headings = page.getHeadings().join(u'\n');
    // Blank headings at either end would show as empty lines, so they are cut here, while blank
    // ones in between stay: "", "A", "", "B" ends up as A, an empty line, B.
    while (f.headings.startsWith(u'\n') || f.headings.startsWith(u'\r'))
        f.headings.remove(0, 1);
    while (f.headings.endsWith(u'\n') || f.headings.endsWith(u'\r'))
        f.headings.chop(1);
    f.description = page.getMetaDescription();
    f.keywords = page.getKeywords();
    f.responseTime = secondsText(page.getResponsetime());
    f.downloadTime = secondsText(page.getLoadTime());
    f.images = page.getFieldByName(QStringLiteral("imageqty"), display);
    f.imageWeight = page.getFieldByName(QStringLiteral("imageweight"), display);
    f.fileSize = QStringLiteral("%1 bytes").arg(page.getFileSizeInBytes());
    f.wordCount = page.getFieldByName(QStringLiteral("wordcount"), display);
    f.linkCount = page.getFieldByName(QStringLiteral("linkcount"), display);
    f.canonical = page.getCanonical();
    f.timeStamp = page.getFieldByName(QStringLiteral("timestamp"), display);
    f.modified = page.getLastModified();
    f.internalBacklinks = page.getFieldByName(QStringLiteral("onpagecount"), display);
    // Both flags come from one case-sensitive search of the same text: "noindex,nofollow" sets
    // both, an empty text neither.
    const QString robots = page.getFieldByName(QStringLiteral("robots"), display);
    f.noindex = robots.contains(QLatin1String("noindex"));
    f.nofollow = robots.contains(QLatin1String("nofollow"));
    return f;
}

QString KstvPageInspectorFields::windowTitle(const KstvUrl& page)
{
    const QString title = page.getLinkPageTitle();
    return title.isEmpty() ? QStringLiteral("Page Inspector") : title;
}

QString KstvPageInspectorFields::metaTagCell(const KstvMetaTag& tag, const QString& identifier)
{
    if (identifier == QLatin1String("name")) {
        // The tests ask for null, not for empty: a name that is present but empty is still written
        // as name="" and takes precedence over a property.
        if (!tag.name.isNull())
            return QStringLiteral("name=\"%1\"").arg(tag.name);
        if (!tag.property.isNull())
            return QStringLiteral("property=\"%1\"").arg(tag.property);
        if (!tag.itemprop.isNull())
            return QStringLiteral("itemprop=\"%1\"").arg(tag.itemprop);
        return QStringLiteral("");
    }
    if (identifier == QLatin1String("content"))
        return tag.content;
    if (identifier == QLatin1String("property"))
        return tag.property;
    if (identifier == QLatin1String("itemprop"))
        return tag.itemprop;
    return QStringLiteral("");
}
