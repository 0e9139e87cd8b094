// The streaming binary property-list writer on a scan data file of 1,000,000 pages (by default)
// with 32 links each: the seconds the write takes, the peak memory it adds and the file's size.
//
//   plist_writer_bench [pages] [folder | null]
//
// "null" writes to /dev/null, which leaves the disc out of the figures: the writer's own cost.
// The file has the scan data layout: a URL entry per page (22 keys: ids, texts, sizes, times,
// flags, headings, meta tags, inbound and outbound ids) and a link occurrence entry per link
// (text, target, parent, id, now and then rel). 24 of a page's links go to the 24 navigation
// pages with the same texts, 8 to content pages with texts of their own, so the navigation pages
// are each linked from every page. Nothing of the scan is held: entries are made as they are
// written, as a writer walking a scan's records makes them. It keeps what such a writer must: the
// index of each occurrence's id (4 bytes an occurrence) and of each page's entry.

#include "platform/BinaryPropertyListWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using ObjectRef = BinaryPropertyListWriter::ObjectRef;

long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

constexpr quint64 linksPerPage = 32;
constexpr quint64 navigationLinks = 24;

// An id like the "%p" of an object in memory.
struct IdText {
    char text[24];
    QLatin1StringView view;
    explicit IdText(quint64 value)
    {
        const int length = std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        view = QLatin1StringView(text, length);
    }
};

quint64 pageIdValue(quint64 page) { return 0x600000000000ull + page * 0x130; }
quint64 linkIdValue(quint64 link) { return 0x700000000000ull + link * 0x40; }

// Link k of page p goes to page k for the navigation links, else to a content page.
quint64 linkTarget(quint64 page, quint64 slot, quint64 pages)
{
    return slot < navigationLinks ? slot % pages : (page * 7 + slot) % pages;
}

// The modular inverse of 7, so a content page's inbound links are found without an index.
quint64 inverseOfSeven(quint64 pages)
{
    for (quint64 x = 1; x < pages; ++x) {
        if ((x * 7) % pages == 1)
            return x;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const quint64 pages = argc > 1 ? quint64(std::atoll(argv[1])) : 1'000'000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const bool toNull = folder == QLatin1String("null");
    if (!toNull)
        QDir().mkpath(folder);
    const QString path = toNull ? QStringLiteral("/dev/null") : QDir(folder).filePath(QStringLiteral("scan.plist"));
    const quint64 links = pages * linksPerPage;
    const quint64 inverse = inverseOfSeven(pages);
    if (pages % 7 == 0 || inverse == 0) {
        std::fprintf(stderr, "the number of pages must not be a multiple of 7\n");
        return 2;
    }

    const bool peakReset = resetPeak();
    const long before = statusKilobytes("VmRSS:");
    QElapsedTimer timer;
    timer.start();

    QSaveFile saveFile(path);
    QFile nullFile(path);
    QFileDevice& file = toNull ? static_cast<QFileDevice&>(nullFile) : saveFile;
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    BinaryPropertyListWriter writer(&file);
    auto key = [&](const char* text) { return writer.addSharedString(QString::fromLatin1(text)); };

    // Page ids first: occurrences name their pages by them.
    std::vector<quint32> pageIds(pages);
    for (quint64 page = 0; page < pages; ++page)
        pageIds[page] = quint32(writer.addString(IdText(pageIdValue(page)).view).index());

    const ObjectRef linkTextKey = key("linkText");
    const ObjectRef targetKey = key("target");
    const ObjectRef parentKey = key("parent");
    const ObjectRef idKey = key("p");
    const ObjectRef relKey = key("rel");
    QString navigationTexts[navigationLinks];
    for (quint64 slot = 0; slot < navigationLinks; ++slot)
        navigationTexts[slot] = QStringLiteral("Section %1 of the site").arg(slot);
    const QString nofollow = QStringLiteral("nofollow");

    // Occurrences: their ids are kept (4 bytes each) for the pages' inbound and outbound lists;
    // each entry directly follows its id, so the entry's index is the id's plus one.
    std::vector<quint32> linkIds(links);
    for (quint64 link = 0; link < links; ++link) {
        const quint64 page = link / linksPerPage;
        const quint64 slot = link % linksPerPage;
        ObjectRef keys[5] = { linkTextKey, targetKey, parentKey, relKey, idKey };
        ObjectRef values[5];
        values[0] = slot < navigationLinks
            ? writer.addSharedString(navigationTexts[slot])
            : writer.addString(QStringLiteral("Read about item %1").arg(linkTarget(page, slot, pages)));
        values[1] = writer.reference(pageIds[linkTarget(page, slot, pages)]);
        values[2] = writer.reference(pageIds[page]);
        const bool hasRel = slot == linksPerPage - 1;
        if (hasRel)
            values[3] = writer.addSharedString(nofollow);
        const ObjectRef id = writer.addString(IdText(linkIdValue(link)).view);
        linkIds[link] = quint32(id.index());
        if (hasRel) {
            values[4] = id;
            writer.addDictionary(std::span(keys, 5), std::span(values, 5));
        } else {
            keys[3] = idKey;
            values[3] = id;
            writer.addDictionary(std::span(keys, 4), std::span(values, 4));
        }
    }
    const double occurrencesSeconds = double(timer.elapsed()) / 1000;

    // Pages.
    const char* pageKeyNames[] = { "inboundInstances", "outboundInstances", "linkPageTitle", "linkUrl", "status",
        "redirTable", "actualLinkUrl", "changeFrequency", "metaData", "canonical", "headings", "targetLastModified",
        "timestamp", "fileSizeBytes", "fileSize", "fileSizeCompressed", "distanceFromHome", "wordCount",
        "responseTimeInterval", "loadTimeInterval", "isInSEOManagersCollection", "p" };
    constexpr size_t pageKeyCount = std::size(pageKeyNames);
    ObjectRef pageKeys[pageKeyCount];
    for (size_t i = 0; i < pageKeyCount; ++i)
        pageKeys[i] = key(pageKeyNames[i]);
    const ObjectRef nameKey = key("name");
    const ObjectRef contentKey = key("content");
    const ObjectRef descriptionValue = writer.addSharedString(QStringLiteral("description"));
    const ObjectRef emptyArray = writer.addArray(std::span<const ObjectRef>());
    std::vector<quint32> pageEntries(pages);
    std::vector<ObjectRef> inbound;
    for (quint64 page = 0; page < pages; ++page) {
        inbound.clear();
        if (page < navigationLinks) {
            for (quint64 from = 0; from < pages; ++from)
                inbound.push_back(writer.reference(linkIds[from * linksPerPage + page]));
        }
        for (quint64 slot = navigationLinks; slot < linksPerPage; ++slot) {
            const quint64 from = ((page + pages - slot % pages) % pages) * inverse % pages;
            if (linkTarget(from, slot, pages) == page)
                inbound.push_back(writer.reference(linkIds[from * linksPerPage + slot]));
        }
        const QString url = QStringLiteral("https://www.example.com/section-%1/page-%2.html").arg(page / 100).arg(page);
        ObjectRef values[pageKeyCount];
        values[0] = inbound.empty() ? emptyArray : writer.addArray(inbound);
        values[1] = writer.addArray(
            linksPerPage, [&](quint64 slot) { return writer.reference(linkIds[page * linksPerPage + slot]); });
        values[2] = writer.addString(QStringLiteral("Page %1 of the example site").arg(page));
        values[3] = writer.addString(url);
        values[4] = writer.addSharedString(QStringLiteral("200 OK"));
        values[5] = emptyArray;
        values[6] = values[3];
        values[7] = writer.addSharedString(QStringLiteral("weekly"));
        const ObjectRef meta[2]
            = { descriptionValue, writer.addString(QStringLiteral("All about page %1 and what it offers").arg(page)) };
        const ObjectRef metaKeys[2] = { nameKey, contentKey };
        const ObjectRef metaEntry = writer.addDictionary(metaKeys, meta);
        values[8] = writer.addArray(std::span(&metaEntry, 1));
        values[9] = values[3];
        const ObjectRef headings[2] = { writer.addString(QStringLiteral("h1: Page %1").arg(page)),
            writer.addSharedString(QStringLiteral("h2: Related items")) };
        values[10] = writer.addArray(headings);
        values[11] = writer.addSharedString(QStringLiteral("Tue, 04 Mar 2025 10:00:00 GMT"));
        values[12] = writer.addString(QStringLiteral("Mar %1, 2025, 10:%2:%3 AM")
                                          .arg(1 + page / 86400 % 28)
                                          .arg(page / 60 % 60, 2, 10, QLatin1Char('0'))
                                          .arg(page % 60, 2, 10, QLatin1Char('0')));
        const qint64 bytes = 20'000 + qint64(page % 50'000);
        values[13] = writer.addInteger(bytes);
        values[14] = writer.addInteger(bytes / 1024);
        values[15] = writer.addInteger(bytes / 4096);
        values[16] = writer.addInteger(qint64(1 + page % 6));
        values[17] = writer.addInteger(qint64(300 + page % 700));
        values[18] = writer.addReal(0.05 + double(page % 100) / 1000);
        values[19] = writer.addReal(0.08 + double(page % 100) / 1000);
        values[20] = writer.addBoolean(true);
        values[21] = writer.reference(pageIds[page]);
        pageEntries[page] = quint32(writer.addDictionary(pageKeys, values).index());
    }

    const ObjectRef topKeys[] = { key("KstvUrls"), key("KstvLinkInstances"), key("selectedSiteID"),
        key("selectedSiteName"), key("scanningHttpsSite") };
    const ObjectRef topValues[] = {
        writer.addArray(pages, [&](quint64 page) { return writer.reference(pageEntries[page]); }),
        writer.addArray(links, [&](quint64 link) { return writer.reference(quint64(linkIds[link]) + 1); }),
        writer.addString(QStringLiteral("20250304-100000")),
        writer.addString(QStringLiteral("Example site")),
        writer.addBoolean(true),
    };
    const Result<void> finished = writer.finish(writer.addDictionary(topKeys, topValues));
    const bool committed = finished.ok() && (toNull || saveFile.commit());
    const double seconds = double(timer.elapsed()) / 1000;
    const long peak = statusKilobytes("VmHWM:");

    if (!finished.ok())
        std::fprintf(stderr, "write failed: %s\n", qPrintable(finished.error().message));
    std::printf("pages %llu, link occurrences %llu, objects %llu, reference size %d\n",
        static_cast<unsigned long long>(pages), static_cast<unsigned long long>(links),
        static_cast<unsigned long long>(writer.objectCount()), writer.referenceSize());
    std::printf("file %.1f MB (%llu bytes)\n", double(writer.bytesWritten()) / 1e6,
        static_cast<unsigned long long>(writer.bytesWritten()));
    std::printf("seconds %.2f (occurrences %.2f)\n", seconds, occurrencesSeconds);
    if (peakReset)
        std::printf("peak memory added %.1f MB (resident before %ld MB, peak %ld MB)\n", double(peak - before) / 1024,
            before / 1024, peak / 1024);
    else
        std::printf("peak memory added: unknown (this kernel cannot reset the peak)\n");
    return committed ? 0 : 1;
}
