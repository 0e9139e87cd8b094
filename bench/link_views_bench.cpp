// Times the four link views over a generated scan: building each view, filtering it by a search
// term, sorting it by two keys, and the memory the views add.
//
//   link_views_bench [records] [occurrences]
//
// The scan has `records` URL records (200,000 by default); a tenth of them are pages carrying
// `occurrences` / pages links each (2,000,000 occurrences by default) to records picked at random,
// with the mix of statuses, redirects and link texts of a real site.

#include "model/KstvLinkInstance.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/Defaults.h"
#include "views/core/OccurrenceSource.h"
#include "views/links/ByLinkModel.h"
#include "views/links/ByPageModel.h"
#include "views/links/ByStatusLinksModel.h"
#include "views/links/FlatLinksModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>

namespace {

// Finds the line of /proc/self/status that starts with `field` and returns its first number. The
// colon belongs in `field`: with "VmRSS:", the line "VmRSS:   51200 kB" is cut and trimmed to
// "51200 kB" and gives 51200. An unreadable file or an absent field gives 0.
long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Counts the processor time of the whole process, so work that a view spreads over threads can
// show more CPU than wall time.
double cpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall time, and the processor time the work took: on a shared machine the second is what the
// work costs, the first what the person waits.
double timed(const char* what, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMilliseconds();
    work();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  %-44s %9.1f ms wall %9.1f ms cpu\n", what, ms, cpuMilliseconds() - cpuStart);
    return ms;
}

// Entry 0 is the good status. The generator in main picks the others by index from 1 to 5, so the
// order matters and a new entry needs the `% 5` there changed too.
const QString statuses[]
    = { QStringLiteral("200 OK"), QStringLiteral("404 Not Found"), QStringLiteral("500 Internal Server Error"),
          QStringLiteral("410 Gone"), QStringLiteral("Not checked"), QStringLiteral("The request timed out") };

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long recordCount = argc > 1 ? std::atol(argv[1]) : 200000;
    const long occurrenceCount = argc > 2 ? std::atol(argv[2]) : 2000000;
    Defaults defaults;
    const ModelSettings display = ModelSettings::fromDefaults(defaults);

    std::mt19937 random(42);
    KstvScanStore store;
    std::vector<KstvUrl*> records;
    records.reserve(std::size_t(recordCount));
    std::vector<KstvUrl*> pages;
    QElapsedTimer generation;
    generation.start();
    for (long i = 0; i < recordCount; ++i) {
        KstvUrl* record = store.createUrl();
        const bool external = i % 7 == 3;
        record->setLinkUrlTrimQuery(external
                ? QStringLiteral("https://other%1.org/item/%2").arg(i % 97).arg(i)
                : QStringLiteral("https://example.com/section%1/page%2.html").arg(i % 50).arg(i),
            false);
        record->setIsInternal(!external);
        // Rolls 0 to 2 make a redirect that ends in 200, 3 to 87 a plain 200, and 88 to 99 one of
        // the five other statuses: 88 gives 1 + 3 = entry 4, "Not checked", and 90 gives entry 1,
        // the 404.
        const unsigned roll = random() % 100;
        if (roll < 3) {
            record->addRedirWithStatusReason(
                QStringLiteral("https://example.com/moved/%1").arg(i), QStringLiteral("301 Moved Permanently"), 301);
            record->setStatusText(statuses[0]);
        } else {
            record->setStatusText(statuses[roll < 88 ? 0 : 1 + roll % 5]);
        }
        record->setIsInBadCollection(!record->shouldBeMemberOfBadCollection(display));
        // Of the seven multiples of ten in each 70 records one (10, 80, ...) is external, so six
        // become pages: 17,143 of the default 200,000 records.
        if (!external && i % 10 == 0) {
            record->setLinkPageTitle(QStringLiteral("Page %1 of the example site").arg(i));
            pages.push_back(record);
        }
        records.push_back(record);
    }
    // The whole-number division drops the remainder: 2,000,000 over 17,143 pages is 116 links
    // each, 1,988,588 in all. The figures at the end therefore divide by the store's own count,
    // not by the number asked for.
    const long linksPerPage = occurrenceCount / long(pages.size());
    for (KstvUrl* page : pages) {
        for (long l = 0; l < linksPerPage; ++l) {
            KstvUrl* target = records[random() % records.size()];
            const unsigned text = random() % 20000;
            store.addInstance(
                page, target, QStringLiteral("Link text number %1").arg(text), QString(), QString(), QString());
        }
    }
    std::printf("scan: %zu records, %zu pages, %zu occurrences (generated in %.1f s)\n", records.size(), pages.size(),
        store.instanceCount(), double(generation.elapsed()) / 1000);

    // Made before the memory baseline, so it is not charged to the views, and declared before the
    // models that are given its address, so it outlives them. The trim hands back what the
    // generation freed; otherwise the views could fill that space without any visible growth.
    ScanStoreOccurrences occurrences(store);
    malloc_trim(0);
    const long rssBefore = statusKilobytes("VmRSS:");
    ByLinkModel byLink;
    ByPageModel byPage;
    ByStatusLinksModel byStatus;
    FlatLinksModel flat;

    std::printf("build\n");
    timed("by link", [&] { byLink.setRecords(records); });
    timed("by page", [&] { byPage.setInternalPageArray(pages); });
    timed("by status", [&] { byStatus.setOccurrences(&occurrences); });
    timed("flat", [&] { flat.setOccurrences(&occurrences); });
    const long rssBuilt = statusKilobytes("VmRSS:");

    // The record URLs holding this term are internal ones with i % 50 == 7, such as
    // /section7/page57.html. Page numbers end in 0, so no page has the term in its own URL; it
    // occurs only in link targets.
    const LinkFilter search { QStringLiteral("section7/"), 0, false, display };
    std::printf("filter by the search term \"%s\"\n", qPrintable(search.searchText));
    timed("by link", [&] { byLink.applyFilter(search); });
    timed("by page", [&] { byPage.applyFilter(search); });
    timed("by status", [&] { byStatus.applyFilter(search); });
    timed("flat", [&] { flat.applyFilter(search); });
    std::printf("  rows: by link %d, by page %d, by status %d groups, flat %d\n", byLink.rowCount(), byPage.rowCount(),
        byStatus.rowCount(), flat.rowCount());

    std::printf("filter: bad links only\n");
    const LinkFilter bad { QString(), 0, true, display };
    timed("flat", [&] { flat.applyFilter(bad); });
    timed("by status", [&] { byStatus.applyFilter(bad); });

    std::printf("sort by two keys, whole scan (a stable sort by the second key, then the first)\n");
    // Two views still carry the search and two the bad-link filter. The empty filter replaces
    // both, so that the sorts cover the same whole scan.
    for (LinkResultsModel* model : std::initializer_list<LinkResultsModel*> { &byLink, &byPage, &byStatus, &flat })
        model->applyFilter({});
    timed("by link: status, then link text under each", [&] {
        byLink.sort(ByLinkModel::Status, Qt::AscendingOrder);
        byLink.sort(ByLinkModel::LinkText, Qt::AscendingOrder);
        // Asks for the children of the first thousand rows, so that any ordering of them put off
        // until a row is opened is counted in the time.
        for (int row = 0; row < 1000; ++row)
            byLink.rowCount(byLink.index(row, 0));
    });
    timed("by page: URL, then link text under each", [&] {
        byPage.sort(ByPageModel::Url, Qt::AscendingOrder);
        byPage.sort(ByPageModel::LinkText, Qt::AscendingOrder);
    });
    timed("by status: status, then URL inside groups", [&] {
        byStatus.sort(ByStatusLinksModel::Status, Qt::DescendingOrder);
        byStatus.sort(ByStatusLinksModel::Url, Qt::AscendingOrder);
    });
    // The last sort sets the main order: rows end up by status, and link text decides only among
    // equal statuses, as far as the sort leaves equal rows in place.
    timed("flat: link text, then status", [&] {
        flat.sort(FlatLinksModel::LinkText, Qt::AscendingOrder);
        flat.sort(FlatLinksModel::Status, Qt::AscendingOrder);
    });
    timed("flat: sorted, then searched", [&] { flat.applyFilter(search); });

    // Freed sort scratch goes back to the system, so the figure shows what the views keep.
    malloc_trim(0);
    const long rssEnd = statusKilobytes("VmRSS:");
    const double perOccurrence = double(store.instanceCount());
    std::printf("memory\n");
    std::printf("  own lists, bytes per occurrence: by link %.1f, by page %.1f, by status %.1f, flat %.1f\n",
        double(byLink.rows().listBytes()) / perOccurrence, double(byPage.rows().listBytes()) / perOccurrence,
        double(byStatus.groups().listBytes()) / perOccurrence, double(flat.rows().listBytes()) / perOccurrence);
    // VmHWM is the peak of the whole run, so it can stem from the generation and not from the
    // views.
    std::printf("  resident before the views %ld MB, built %ld MB, after filters and sorts %ld MB, peak %ld MB\n",
        rssBefore / 1024, rssBuilt / 1024, rssEnd / 1024, statusKilobytes("VmHWM:") / 1024);
    // Kilobytes are turned into bytes and shared out: 100,000 kB of growth over 1,988,588
    // occurrences is 51.5 bytes each.
    std::printf("  added by the four views: %.1f bytes per occurrence after building, %.1f after sorting\n",
        double(rssBuilt - rssBefore) * 1024 / perOccurrence, double(rssEnd - rssBefore) * 1024 / perOccurrence);
    return 0;
}
