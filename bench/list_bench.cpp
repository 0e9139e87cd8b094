// Times the base list model on a scan-sized list: appending, sorting by a text and a number key,
// filtering and writing a CSV export, with the peak memory per record.
//
//   list_bench [rows] [--simple]
//
// Rows are URL records from a scan store by default; --simple uses a minimal row class, which
// shows the list model's own cost apart from the record's.

#include "lists/TableLayout.h"
#include "lists/qbDataSource.h"
#include "model/KstvDataObject.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>

namespace {

// Rows take these in turn by i % 8, so each text covers an eighth of the list and the filter on
// "404" keeps one row in eight: 125,000 of a million.
const QString statusTexts[] = {
    QStringLiteral("200 no error"),
    QStringLiteral("301 moved permanently"),
    QStringLiteral("404 Not Found"),
    QStringLiteral("500 internal server error"),
    QStringLiteral("Not checked"),
    QStringLiteral("The request timed out"),
    QStringLiteral("302 found"),
    QStringLiteral("403 forbidden"),
};

// The smallest row that answers the keys the benchmark uses.
class SimpleRow : public KstvDataObject {
public:
    QString url;
    QString status;
    int distance = 0;

    // Answers the three keys used for sorting, filtering and export; a key it does not know gives
    // an empty text. The distance goes out as digits for the CSV.
    QString getFieldByName(const QString& key, const ModelSettings&) const override
    {
        if (key == QLatin1String("linkurl"))
            return url;
        if (key == QLatin1String("status"))
            return status;
        if (key == QLatin1String("distancefromhome"))
            return QString::number(distance);
        return {};
    }
    double getFieldAsNumberByName(const QString& key) const override
    {
        return key == QLatin1String("distancefromhome") ? distance : 0;
    }
};

// VmHWM is a high-water mark, so the difference between two calls shows how far the peak rose, not
// what is held now; memory freed in between does not lower it. Returns -1 when the file cannot be
// read or the line is absent.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double timed(const char* what, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-40s %8.3f s\n", what, seconds);
    return seconds;
}

// The number i keeps the URLs different, while the section repeats after 997 rows: i = 1000 gives
// section-3/page-1000.html.
QString urlFor(int i) { return QStringLiteral("https://www.example.com/section-%1/page-%2.html").arg(i % 997).arg(i); }

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000000;
    bool simple = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--simple") == 0)
            simple = true;
        else
            rows = std::atoi(argv[i]);
    }
    std::printf("%d rows of %s\n", rows, simple ? "a minimal row class" : "KstvUrl");

    const long baseKb = peakKilobytes();
    qbDataSource model;
    // A deque leaves its elements in place when it grows at the end, so the row addresses handed
    // to the model stay valid; a growing vector would move the rows.
    std::deque<SimpleRow> simpleRows;
    KstvScanStore store;

    timed("create and add", [&] {
        for (int i = 0; i < rows; ++i) {
            KstvDataObject* record = nullptr;
            if (simple) {
                SimpleRow& row = simpleRows.emplace_back();
                row.url = urlFor(i);
                row.status = statusTexts[i % 8];
                row.distance = (i * 7919) % 40;
                record = &row;
            } else {
                KstvUrl* url = store.createPlainUrl();
                url->setLinkUrlTrimQuery(urlFor(i), false);
                url->setStatusText(statusTexts[i % 8]);
                url->setDistanceFromHome((i * 7919) % 40);
                record = url;
            }
            record->setID(i + 1);
            model.add(record);
        }
    });
    const long filledKb = peakKilobytes();

    timed("build view", [&] { model.getNumberVisible(); });
    timed("sort by \"status\" (text, ignoring case)", [&] {
        model.sortByColumnAscendingWithOptions(QStringLiteral("status"), true, qbDataSource::SortCaseInsensitive);
    });
    timed("sort by \"distancefromhome\" (number)", [&] {
        model.sortByColumnAscendingWithOptions(QStringLiteral("distancefromhome"), false, qbDataSource::SortNatural);
    });
    std::int64_t visible = 0;
    timed("filter (status contains \"404\")", [&] {
        // Flags first, then the invalidation, then the count: the flags are set on the records
        // themselves, so the model has to drop its array before the count can reflect them. The
        // rebuild is part of the time.
        model.forEachInCollection([](KstvDataObject* record) {
            record->setVisible(
                record->getFieldByName(QStringLiteral("status"), ModelSettings {}).contains(QLatin1String("404")));
        });
        model.invalidateSortedAndFilteredArray();
        visible = model.getNumberVisible();
    });
    std::printf("%-40s %8lld\n", "  rows passing the filter", static_cast<long long>(visible));
    // Only an eighth of the rows is visible here, yet the check compares with `rows`: the walk is
    // expected to pass through hidden records too.
    timed("walk by successor", [&] {
        std::int64_t steps = 0;
        for (KstvDataObject* record = model.getFirstItem(); record; record = model.getNextItem(record))
            ++steps;
        if (steps != rows)
            std::printf("walk lost rows: %lld\n", static_cast<long long>(steps));
    });

    // Shows all rows again for the export. No count is asked for here, so a rebuild of the view
    // that the export sets off falls in the CSV time.
    model.forEachInCollection([](KstvDataObject* record) { record->setVisible(true); });
    model.invalidateSortedAndFilteredArray();
    const TableLayout layout(
        { { QStringLiteral("linkurl"), QStringLiteral("URL") }, { QStringLiteral("status"), QStringLiteral("Status") },
            { QStringLiteral("distancefromhome"), QStringLiteral("Distance") } });
    // The folder is removed with its contents when `dir` goes out of scope, so the size is read
    // while it still exists. A failed save is reported and the run goes on.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    timed("write CSV", [&] {
        if (Result<void> saved = model.saveCSVUsingTableView(layout, path); !saved)
            std::printf("CSV failed: %s\n", qPrintable(saved.error().message));
    });
    std::printf("%-40s %8.1f MB\n", "  CSV size", double(QFileInfo(path).size()) / 1e6);

    // Taken last, so unlike filledKb it includes scratch memory of the sorts and the export.
    // Growth of 300,000 kB on a million rows prints as 307 bytes per record.
    const long peakKb = peakKilobytes();
    std::printf("peak memory %.1f MB; after filling %.0f bytes per record, overall %.0f bytes per record\n",
        double(peakKb) / 1024, double(filledKb - baseKb) * 1024 / rows, double(peakKb - baseKb) * 1024 / rows);
    return 0;
}
