#pragma once

#include <QUrl>

/// The fixed pages of the maker's web site the window opens: product pages, the online manual's
/// settings anchors, the soft-404 article and the online help PDF.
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
    };

    static inline const QString makerSite = QStringLiteral("https://tarvelin.example");

    static QUrl url(Page page);
};
