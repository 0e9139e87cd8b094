// Times the SEO results view on generated page records: handing over a finished scan, each filter
// tag of the pop-up, a search term and clearing it, a column sort, and the shown-table CSV.
//
//   seo_view_bench [pages ...]        (default: 100000)
//
// Pages are those of GeneratedSeoPages.h with two headings each, some keyword stuffed and some with
// nofollow in the head. No archive exists, as for a scan that kept none, so a search counts in the
// page fields only.

#include "GeneratedSeoPages.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "seo/KstvSEOManager.h"
#include "seo/view/SEOManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakRssKb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double secondsOf(QElapsedTimer& clock)
{
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    return seconds;
}

void run(int count)
{
    KstvScanStore store;
    const QList<KstvUrl*> pages = makeGeneratedSeoPages(store, count);
    for (int i = 0; i < count; ++i) {
        KstvUrl* page = pages.at(i);
        page->setHeadings({ QStringLiteral("h1: Section %1").arg(i % 50), QStringLiteral("h2: Part %1").arg(i % 9) });
        page->setKeywordStuffed(i % 97 == 0);
        page->setHeadContainsNoFollow(i % 89 == 0);
    }

    Defaults defaults;
    defaults.set(QStringLiteral("checkImages"), true);
    defaults.set(QStringLiteral("tooManyLinks"), QStringLiteral("22"));
    KstvSEOManager engine(defaults);
    for (KstvUrl* page : std::as_const(pages)) {
        engine.add(page);
        engine.linksWereWalked(page);
    }
    const QString summary = engine.getShortSummary();

    SEOManager view(defaults);
    view.setGroupSource(&engine);
    view.setWriterOptions({});
    QElapsedTimer clock;
    clock.start();
    view.clear();
    view.setCollection(engine.getCollection());
    view.setShortSummary(summary);
    view.updateStatusFields();
    view.setImagesCollection(engine.getImageCollection());
    std::printf("pages %d\n", count);
    std::printf("hand_over_seconds %.3f\n", secondsOf(clock));

    double slowestTag = 0;
    for (int tag : SeoFilter::offeredTags()) {
        clock.restart();
        view.handleSwitch(tag);
        const double seconds = secondsOf(clock);
        slowestTag = std::max(slowestTag, seconds);
        std::printf("tag_%d_seconds %.3f rows %d images %d\n", tag, seconds, view.pageRowCount(), view.imageRowCount());
    }
    std::printf("slowest_tag_seconds %.3f\n", slowestTag);

    view.handleSwitch(SeoFilter::AllPages);
    clock.restart();
    view.setSearchTerm(QStringLiteral("generated"));
    std::printf("search_term_seconds %.3f rows %d\n", secondsOf(clock), view.pageRowCount());
    view.setSearchTerm(QStringLiteral("section4"));
    std::printf("search_narrow_term_seconds %.3f rows %d\n", secondsOf(clock), view.pageRowCount());
    view.setSearchTerm(QString());
    std::printf("clear_term_seconds %.3f rows %d\n", secondsOf(clock), view.pageRowCount());
    view.sortTable(SEOManager::Table::Main, QStringLiteral("linkpagetitle"), true);
    std::printf("sort_by_title_seconds %.3f\n", secondsOf(clock));
    const QString csv = view.exportSEOAsCSV();
    std::printf("shown_table_csv_seconds %.3f bytes %lld\n", secondsOf(clock), static_cast<long long>(csv.size()));
    const QString report = view.exportSEOAsCSVFilteredFor(SeoFilter::AllPages);
    std::printf("report_csv_tag_0_seconds %.3f bytes %lld\n", secondsOf(clock), static_cast<long long>(report.size()));
    std::printf("peak_rss_kb %ld\n\n", peakRssKb());
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = { 100000 };
    for (const int count : counts) {
        if (count > 0)
            run(count);
    }
    return 0;
}
