/*
 * Builds page records in a scan store and sets up an SEO engine over in-memory defaults and a fake
 * host, so tests can check counts without a crawl. A test fills a page spec, turns it into a
 * record and offers that record to the engine itself; building a page alone counts nothing. Host
 * answers and defaults can be changed between calls to steer later results.
 */
#pragma once

#include "model/KstvLinkInstance.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "seo/KstvSEOManager.h"
#include "seo/SeoEngineHost.h"

#include <QStringList>

#include <gtest/gtest.h>

/// The crawl controller as the engine sees it, answering what a test sets.
class FakeSeoHost final : public SeoEngineHost {
public:
    FinishAction getActionWhenFinished() const override { return finishAction; }
    bool getCountKeywordsForCurrentSite() const override { return countKeywords; }
    bool imagesChecked() const override { return images; }
    void updateInfoPagesChecked(const QString& text) override { pagesChecked.append(text); }

    FinishAction finishAction = FinishAction::PlainScan;
    bool countKeywords = false;
    bool images = false;
    // Keeps every text in order of arrival, so the last entry is the latest report.
    QStringList pagesChecked;
};

/// Page records as a scan leaves them, fed to an engine with in-memory defaults.
class SeoFixture : public ::testing::Test {
public:
    /// A page that meets every threshold unless a test changes it.
    struct PageSpec {
        QString url;
        QString title = QStringLiteral("A fine title");
        QString description = QStringLiteral("A description well within the limits.");
        int links = 0;
        // Counts as enough content under the default thresholds; -1 stands for words never
        // counted, which is not thin content.
        int words = 500;
        int redirects = 0;
        bool noindex = false;
        bool keywordStuffed = false;
        std::int64_t size = 1000;
        QString canonical;
        /// Link texts of the page's images.
        QStringList images;
    };

protected:
    KstvUrl* makePage(const PageSpec& spec)
    {
        KstvUrl* page = store.createUrl();
        page->setLinkUrlTrimQuery(spec.url, false);
        // Only the last hop goes to "/final": 3 redirects give /hop1, /hop2, /final. Specs sharing
        // a URL therefore end on the same address whatever their chain length, if they redirect at
        // all.
        for (int hop = 1; hop <= spec.redirects; ++hop) {
            const QString target = hop == spec.redirects ? spec.url + QStringLiteral("/final")
                                                         : spec.url + QStringLiteral("/hop%1").arg(hop);
            page->addRedirWithStatusReason(target, QStringLiteral("301 Moved Permanently"), 0);
        }
        page->setLinkPageTitle(spec.title);
        page->setMetaDescription(spec.description);
        page->setWordCount(spec.words);
        page->setHeadContainsNoIndex(spec.noindex);
        page->setKeywordStuffed(spec.keywordStuffed);
        page->setFileSize(spec.size);
        if (!spec.canonical.isEmpty())
            page->setCanonical(spec.canonical);
        addLinks(page, spec.links);
        for (qsizetype i = 0; i < spec.images.size(); ++i) {
            KstvUrl* image = store.createUrl();
            image->setLinkUrlTrimQuery(spec.url + QStringLiteral("/image%1.png").arg(i), false);
            image->setIsImage(true);
            store.addInstance(page, image, spec.images.at(i), {}, {}, {});
        }
        return page;
    }

    // Does not notify the engine, so links added after a page was offered need a linksWereWalked
    // call. Numbering restarts at 0 on each call.
    void addLinks(KstvUrl* page, int count)
    {
        for (int i = 0; i < count; ++i) {
            KstvUrl* target = store.createUrl();
            target->setLinkUrlTrimQuery(page->getLinkUrl() + QStringLiteral("/link%1").arg(i), false);
            store.addInstance(page, target, QStringLiteral("link"), {}, {}, {});
        }
    }

    QString pageUrl(int i) const { return QStringLiteral("https://site.test/page%1").arg(i); }

    KstvScanStore store;
    Defaults defaults;
    FakeSeoHost host;
    // Declared last so that the defaults and host passed to it are constructed before it and
    // destroyed after it.
    KstvSEOManager engine { defaults, &host };
};
