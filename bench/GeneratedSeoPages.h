#pragma once

// Page records as a crawl leaves them, for the SEO benchmarks: a title (one in ten shared), a
// description (one in seven missing), a word count, a size, twenty links to other pages and three
// images with alt texts (one of them empty).

#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"

#include <QList>
#include <QStringList>

inline QList<KstvUrl*> makeGeneratedSeoPages(KstvScanStore& store, int count)
{
    QList<KstvUrl*> pages;
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        KstvUrl* page = store.createUrl();
        page->setLinkUrlTrimQuery(QStringLiteral("http://127.0.0.1/section%1/page%2.html").arg(i % 50).arg(i), false);
        page->setLinkPageTitle(i % 10 == 0 ? QStringLiteral("A shared title %1").arg(i % 1000)
                                           : QStringLiteral("Page number %1 of the generated site").arg(i));
        page->setMetaDescription(i % 7 == 0
                ? QString()
                : QStringLiteral("The description of generated page %1, long enough.").arg(i % 5000));
        page->setWordCount(100 + (i * 37) % 900);
        page->setFileSize(4000 + (i * 13) % 3000);
        pages.append(page);
    }
    const QStringList alts { QStringLiteral("[alt]: "), QStringLiteral("[alt]: a photograph"),
        QStringLiteral("[alt]: logo") };
    for (int i = 0; i < count; ++i) {
        for (int link = 1; link <= 20; ++link)
            store.addInstance(pages.at(i), pages.at((i + link * 97) % count), QStringLiteral("link"), {}, {}, {});
        for (const QString& alt : alts) {
            KstvUrl* image = store.createUrl();
            image->setLinkUrlTrimQuery(
                QStringLiteral("http://127.0.0.1/img/%1.png").arg(i * 3 + int(alts.indexOf(alt))), false);
            image->setIsImage(true);
            store.addInstance(pages.at(i), image, alt, {}, {}, {});
        }
    }
    return pages;
}
