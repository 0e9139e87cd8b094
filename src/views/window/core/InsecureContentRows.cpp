/*
 * Supplies the text for the insecure-content outline from plain entry maps, with no state of its
 * own. A row is either an entry or one offending URL, and both cellText() and copyText() branch on
 * that kind first.
 */
#include "views/window/core/InsecureContentRows.h"

#include "platform/Localiser.h"

QString InsecureContentRows::explanation(int type)
{
    switch (type) {
    case 0:
        return localised(
            QStringLiteral("This page has link(s) to insecure internal page(s). Expand to see the link url(s)."));
    case 1:
        return localised(QStringLiteral(
            "This is a secure page that has mixed content (it has at least one resource with insecure url)"));
    case 2:
        return localised(
            QStringLiteral("This URL redirects to an insecure internal page. Expand to see the redirect url."));
    case 3:
        // Two spaces after the first full stop: the text is matched as it stands in translations.
        return localised(
            QStringLiteral("This page's canonical url is an insecure page.  Expand to see the canonical url."));
    default:
        return QString();
    }
}

// A missing "array" yields an invalid variant, which converts to an empty list, so such an entry
// has no child rows.
QStringList InsecureContentRows::offendingUrls(const QVariantMap& entry)
{
    return entry.value(QStringLiteral("array")).toStringList();
}

QString InsecureContentRows::cellText(const Item& item, const QString& identifier)
{
    // URL rows leave the comment column empty, as the explanation belongs to their parent entry.
    if (item.kind == Item::Kind::Url)
        return identifier == urlColumn ? item.url : QString();
    if (identifier == urlColumn)
        return item.entry.value(QStringLiteral("url")).toString();
    if (identifier == commentColumn)
        return explanation(item.entry.value(QStringLiteral("type")).toInt());
    return QString();
}

QString InsecureContentRows::copyText(const QList<Item>& selected)
{
    // An empty string stands for nothing to copy, whether no row or several rows are selected.
    if (selected.size() != 1)
        return QString();
    const Item& item = selected.first();
    if (item.kind == Item::Kind::Url)
        return item.url;
    return item.entry.value(QStringLiteral("url")).toString();
}
