/*
 * Writes the HTML that leads a user from the scan's starting page to one chosen occurrence of a
 * link or image. locate() composes the document from its end towards its beginning: the detail
 * line and the occurrence counts come first, the walk back over inbound links puts its steps
 * before them, and the heading and the style go in front last. The helpers return finished
 * fragments whose crawled texts have already passed through esc(), so a fragment must not be
 * escaped again.
 */
#include "views/inspectors/core/KstvRouteBuilder.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <QSet>

namespace {

const QString linkedImageMarker = QStringLiteral("[linked img]");
/// "[alt]:" is dropped; the space after it stays part of the alt text.
constexpr qsizetype altMarkerLength = 6;
/// "[linked img]" and the space after it.
constexpr qsizetype linkedImageMarkerLength = 13;

// Besides the angle brackets and the ampersand this escapes the double quote, which pageLink()
// relies on when it puts a URL inside an href attribute.
QString esc(const QString& text) { return text.toHtmlEscaped(); }

QString pageLink(const KstvUrl& page)
{
    const QString url = esc(page.getActualLinkUrl());
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%20" or "%2" inside the URL could be taken for a placeholder and overwritten by
    // the title. The other fragments that hold crawled text are filled in the same way.
    return QStringLiteral("On the page <a href = \"%1\" target = \"Kestrovan\">%1</a> (%2)")
        .arg(url, esc(page.getLinkPageTitle()));
}

QString linkedImageAlt(const QString& linkText)
{
    // The minimum is the marker plus one character, 14 in all, so a bare marker gives no alt text,
    // while "[linked img] Logo" gives "Logo".
    return KstvRouteBuilder::altText(linkText, linkedImageMarkerLength, linkedImageMarkerLength + 1);
}

QString step(const KstvLinkInstance& link, const KstvUrl& holder)
{
    const QString text = link.linkText();
    if (text.contains(linkedImageMarker))
        return QStringLiteral("<ul><li>%1 click the image with alt text: \"%2\"</li></ul>")
            .arg(pageLink(holder), esc(linkedImageAlt(text)));
    return QStringLiteral("<ul><li>%1 click the link with text: \"%2\"</li></ul>").arg(pageLink(holder), esc(text));
}

QString detailLine(const KstvUrl& target, const KstvLinkInstance& located, const KstvUrl& page, const QString& kind,
    const ModelSettings& display)
{
    const QString url = esc(target.getLinkUrl());
    const QString status = esc(target.getStatus(display));
    const QString text = located.linkText();
    // The order of the cases matters: a target that is an image is described by its own alt text,
    // and the linked image marker is looked at just for targets that are not images.
    if (target.getIsImage()) {
        const QString alt = KstvRouteBuilder::altText(text, altMarkerLength, altMarkerLength + 1);
        return QStringLiteral("<ul><li>%1 our image has url: \"%2\", alt text: \"%3\" and status: %4</li></ul>")
            .arg(pageLink(page), url, esc(alt), status);
    }
    if (text.contains(linkedImageMarker)) {
        return QStringLiteral(
            "<ul><li>%1 our link has target url: \"%2\", is an image with alt text: \"%3\" and status: %4</li></ul>")
            .arg(pageLink(page), url, esc(linkedImageAlt(text)), status);
    }
    return QStringLiteral("<ul><li>%1 our %2 has target url: \"%3\", link text: \"%4\" and status: %5</li></ul>")
        .arg(pageLink(page), kind, url, esc(text), status);
}

QString occurrenceCounts(const KstvUrl& target, const KstvUrl& page, const QString& kind)
{
    const OccurrenceArray& all = target.getInboundInstances();
    // A single instance is the located one itself, so there is nothing more to count and not even
    // an empty paragraph is written.
    if (all.size() < 2)
        return {};
    const QString pageUrl = page.getActualLinkUrl();
    int same = 0;
    int other = 0;
    for (const KstvLinkInstance* occurrence : all) {
        const KstvUrl* holder = occurrence ? occurrence->parent() : nullptr;
        // Pages are compared by URL, not by record, so two records of the same page count as one.
        // An entry that is null or has no page cannot be on this page and is counted with the
        // others.
        if (holder && holder->getActualLinkUrl() == pageUrl)
            ++same;
        else
            ++other;
    }
    QString text = QStringLiteral("<p>&nbsp;</p><p>");
    // The located occurrence is among those counted, hence the minus one. With four instances, two
    // here and two elsewhere, same is 2 and other is 2: the text says 1 more time on this page and
    // 2 more instances on other pages.
    const int moreHere = same - 1;
    if (moreHere == 1)
        text += QStringLiteral("The same %1 also appears on this page %2 more time. ").arg(kind).arg(1);
    else if (moreHere >= 2)
        text += QStringLiteral("The same %1 also appears on this page %2 more times. ").arg(kind).arg(moreHere);
    if (other == 1)
        text += QStringLiteral("There is %1 more instance of this %2 on another page").arg(1).arg(kind);
    else if (other >= 2)
        text += QStringLiteral("There are %1 more instances of this %2 on other pages").arg(other).arg(kind);
    return text + QStringLiteral("</p>");
}

} // namespace

QString KstvRouteBuilder::altText(const QString& linkText, qsizetype markerLength, qsizetype minimumLength)
{
    // With a marker length of 6 and a minimum of 7, "[alt]: Logo" gives " Logo", and "[alt]:"
    // alone gives a null string.
    if (linkText.size() < minimumLength)
        return QString();
    return linkText.mid(markerLength);
}

std::optional<QString> KstvRouteBuilder::locate(
    const KstvUrl& target, qsizetype index, const ModelSettings& display, Appearance appearance)
{
    const OccurrenceArray& inbound = target.getInboundInstances();
    // The index is tested before at() is called, which requires an index inside the list; a null
    // entry is treated like a missing one.
    if (index < 0 || index >= inbound.size() || !inbound.at(index))
        return std::nullopt;
    const KstvLinkInstance& located = *inbound.at(index);
    const KstvUrl* page = located.parent();
    if (!page)
        return std::nullopt;
    const QString kind = target.getIsImage() ? QStringLiteral("image") : QStringLiteral("link");

    QString document = detailLine(target, located, *page, kind, display) + occurrenceCounts(target, *page, kind);

    // Back to the starting page through the first inbound occurrence of each page: the link the
    // crawl discovered the page by, so the walk is a shortest way back. Records merged from other
    // sources may form a circle; a page met twice ends the walk with the steps found so far.
    QSet<const KstvUrl*> holders;
    const KstvLinkInstance* link = &located;
    const KstvUrl* current = page;
    // The walk runs backwards, and prepending each step puts the steps into clicking order. When
    // the page is itself the starting point, the loop is not entered and the detail line follows
    // the heading directly.
    while (!current->isStartingPoint()) {
        const KstvUrl* holder = link->parent();
        if (!holder || holders.contains(holder))
            break;
        holders.insert(holder);
        document.prepend(step(*link, *holder));
        current = holder;
        if (current->isStartingPoint())
            break;
        // A page without a usable inbound link ends the walk, and the steps already written stay
        // in the document.
        const OccurrenceArray& ways = current->getInboundInstances();
        if (ways.isEmpty() || !ways.first())
            break;
        link = ways.first();
    }

    document.prepend(
        QStringLiteral("<h1>Locating the %1 with target url: \"%2\" on the page: \"%3\". It has status: %4.</h1>"
                       "<p>There may be other routes through to this %5, this is the shortest.</p>")
            .arg(kind, esc(target.getLinkUrl()), esc(page->getActualLinkUrl()), esc(target.getStatus(display)), kind));
    // Prepended last, so that the style stands before everything it applies to. The dark variant
    // differs only in its white text.
    document.prepend(appearance == Appearance::Dark
            ? QStringLiteral("<style>li,p,h1{font-family:arial;color:white}h1{font-size:1em;}</style>")
            : QStringLiteral("<style>li,p,h1{font-family:arial}h1{font-size:1em;}</style>"));
    return document;
}
