/*
 * Maps each page value to a path on the maker's site, adds an anchor where one is given, and
 * passes the finished address through localisation before making a URL of it. The manual's
 * settings topics share one path and differ only in their anchor.
 */
#include "views/window/core/KstvWebPages.h"

#include "platform/Localiser.h"

namespace {

QUrl onSite(const QString& path, const QString& anchor = {})
{
    // The lookup key is the whole address, anchor included, so changing the site, a path or an
    // anchor also changes the key that translations must match. The anchor "threads" ends the
    // address in "#threads"; an empty one adds no "#".
    const QString address = KstvWebPages::makerSite + path + (anchor.isEmpty() ? QString() : u'#' + anchor);
    return QUrl(localised(address));
}

QUrl manualSettings(const char* anchor)
{
    return onSite(QStringLiteral("/mac/tarvelin/manual/v6/settings.html"), QString::fromLatin1(anchor));
}

}

QUrl KstvWebPages::url(Page page)
{
    switch (page) {
    case Page::ProductFamilyHome:
        return onSite(QStringLiteral("/mac/kestrovan/"));
    case Page::ProductHome:
        return onSite(QStringLiteral("/mac/tarvelin/"));
    case Page::Support:
        return onSite(QStringLiteral("/mac/tarvelin/support.html"));
    case Page::Maker:
        return onSite(QStringLiteral("/"));
    case Page::Donate:
        return onSite(QStringLiteral("/mac/kestrovan/donate.html"));
    case Page::ContextUserAgent:
        return manualSettings("useragent");
    case Page::ContextQueryString:
        return manualSettings("querystring");
    case Page::ContextUnique:
        return manualSettings("unique");
    case Page::ContextThreads:
        return manualSettings("threads");
    case Page::ContextTimeout:
        return manualSettings("timeout");
    case Page::ContextValidator:
        return manualSettings("validator");
    case Page::ContextRobots:
        return manualSettings("robots");
    case Page::ContextSoft404:
        return onSite(QStringLiteral("/blog/finding-soft-404-pages-internal-and-external/"));
    case Page::HelpPdf:
        return onSite(QStringLiteral("/mac/tarvelin/help.pdf"));
    case Page::SupportContract:
        return onSite(QStringLiteral("/mac/tarvelin/support-contract.html"));
    case Page::AuthenticationArticle:
        return onSite(QStringLiteral("/help/scanning-a-site-behind-a-login/"));
    }
    // Reached only by a value outside the enumeration; the result is an empty URL.
    return {};
}
