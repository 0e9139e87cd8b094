#pragma once

#include <QUrl>

/// The fixed pages of the maker's web site the application opens: product pages, the support page
/// (also the context help's "more help"), the online manual's settings anchors, the articles and
/// the online help PDF. Every address the application opens on that site comes from here.
class KstvWebPages {
public:
    enum class Page {
        ProductFamilyHome,
        ProductHome,
        Support,
        Maker,
        Donate,
        ContextUserAgent,
        ContextQueryString,
        ContextUnique,
        ContextThreads,
        ContextTimeout,
        ContextValidator,
        ContextRobots,
        ContextSoft404,
        HelpPdf,
        SupportContract,
        AuthenticationArticle,
    };

    static inline const QString makerSite = QStringLiteral("https://tarvelin.example");

    /// The page's address, looked up in the localisation table so a translation may point to
    /// its own page.
    static QUrl url(Page page);
};
