// Times the SEO engine on generated page records: the cost of offering one page during a scan
// (the checks, the live chart, the pages-checked text and the misspelled words), and the cost of
// asking for the duplicate groups and the short summary once a collection is complete.
//
//   seo_bench [pages ...]        (default: 20000 100000)
//
// Pages carry what a crawled page carries: a title (one in ten shared), a description, a word
// count, a size, twenty links to other pages and three images with alt texts.

#include "GeneratedSeoPages.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "seo/KstvSEOManager.h"
#include "seo/SeoEngineHost.h"
#include "seo/view/SeoRadarChartDisplay.h"
#include "views/charts/RadarChart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <memory>

namespace {

class Host final : public SeoEngineHost {
public:
    FinishAction getActionWhenFinished() const override { return FinishAction::PlainScan; }
    bool getCountKeywordsForCurrentSite() const override { return true; }
    bool imagesChecked() const override { return true; }
    void updateInfoPagesChecked(const QString& text) override { m_last = text; }

private:
    QString m_last;
};

double threadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long peakRssKb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void run(int count)
{
    KstvScanStore store;
    const QList<KstvUrl*> pages = makeGeneratedSeoPages(store, count);
    const QSet<QString> words { QStringLiteral("teh"), QStringLiteral("recieve"), QStringLiteral("seperate") };

    Defaults defaults;
    Host host;
    KstvSEOManager engine(defaults, &host);
    engine.setScanningRadarChart(std::make_shared<SeoRadarChartDisplay>(std::make_shared<RadarChart>()));
    engine.setSeoRadarChart(std::make_shared<SeoRadarChartDisplay>(std::make_shared<RadarChart>()));

    QElapsedTimer clock;
    clock.start();
    const double feedCpuStart = threadCpuSeconds();
    for (KstvUrl* page : std::as_const(pages)) {
        engine.addWordsForLCurl(words, page);
        engine.add(page);
        engine.linksWereWalked(page);
        engine.updateScanningRadarChart();
        engine.incNumberDone();
    }
    const double feedSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double feedCpu = threadCpuSeconds() - feedCpuStart;

    // As at the end of a scan: the summary (which builds the groups), then the groups the views ask
    // for.
    clock.restart();
    const double summaryCpuStart = threadCpuSeconds();
    const QString summary = engine.getShortSummary();
    const QString csv = engine.getShortSummaryAsCSV();
    const double summaryAloneCpu = threadCpuSeconds() - summaryCpuStart;
    const int groups = int(
        engine.getDuplicates().size() + engine.getDuplicateTitles().size() + engine.getDuplicateDescriptions().size());
    const double summarySeconds = double(clock.nsecsElapsed()) / 1e9;
    const double summaryCpu = threadCpuSeconds() - summaryCpuStart;
    // A table asked for alone after a page came in (a record asking for its group during a scan).
    engine.clear();
    for (KstvUrl* page : std::as_const(pages))
        engine.add(page);
    clock.restart();
    engine.getDuplicates();
    const double oneTableSeconds = double(clock.nsecsElapsed()) / 1e9;

    std::printf("pages %d\n", count);
    std::printf("feed_seconds %.3f\n", feedSeconds);
    std::printf("feed_microseconds_per_page %.2f\n", feedSeconds * 1e6 / count);
    std::printf("feed_cpu_microseconds_per_page %.2f\n", feedCpu * 1e6 / count);
    std::printf("possible_duplicates_alone_seconds %.3f\n", oneTableSeconds);
    std::printf("groups_and_summary_seconds %.3f\n", summarySeconds);
    std::printf("summary_cpu_seconds %.3f\n", summaryAloneCpu);
    std::printf("groups_and_summary_cpu_seconds %.3f\n", summaryCpu);
    std::printf("groups %d\n", groups);
    std::printf("peak_rss_kb %ld\n", peakRssKb());
    for (const QString& line : summary.split(u'\n', Qt::SkipEmptyParts))
        std::printf("seo: %s\n", qPrintable(line));
    std::printf("csv_lines %lld\n\n", static_cast<long long>(csv.count(u'\n')));
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = { 20000, 100000 };
    for (const int count : counts) {
        if (count > 0)
            run(count);
    }
    return 0;
}
