// The XML sitemap of a generated collection of 1,000,000 pages (by default) with images: the
// seconds the writer takes and the peak memory it adds above the collection it reads.
//
//   sitemap_bench [pages] [folder]
//
// Each page links the site's logo, its section's banner (shared by 100 pages) and a photo of its
// own, each with alt text, and has a Last-Modified date; images are written once per build, as
// by default. The files go to a temporary folder unless one is given.

#include "sitemap/SitemapPageSource.h"
#include "sitemap/XmlSitemapWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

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

// Resets the process's peak resident size to its present size (Linux 4.0 and later), so the peak
// read afterwards is the writer's own.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

class CollectionSource final : public SitemapPageSource {
public:
    explicit CollectionSource(const QList<SitemapPage>& pages)
        : m_pages(pages)
    {
    }
    bool next(SitemapPage& page) override
    {
        if (m_next >= m_pages.size())
            return false;
        page = m_pages[m_next++];
        return true;
    }

private:
    const QList<SitemapPage>& m_pages;
    qsizetype m_next = 0;
};

QList<SitemapPage> generateCollection(int count)
{
    static const QString priorities[]
        = { QStringLiteral("1.0"), QStringLiteral("0.5"), QStringLiteral("0.3"), QStringLiteral("0.2") };
    const QString weekly = QStringLiteral("weekly");
    const SitemapPage::Media logo { QStringLiteral("https://www.example.com/images/logo.png"),
        QStringLiteral("[alt]: Example & Co") };
    QList<SitemapPage> pages;
    pages.reserve(count);
    SitemapPage::Media banner;
    QString lastModified;
    for (int index = 0; index < count; ++index) {
        const int section = index / 100;
        if (index % 100 == 0) {
            banner = { QStringLiteral("https://www.example.com/images/sections/%1/banner.jpg").arg(section),
                QStringLiteral("[alt]: Section %1").arg(section) };
            lastModified = QStringLiteral("Tue, %1 Mar 2025 10:%2:00 GMT")
                               .arg(1 + section % 28, 2, 10, QLatin1Char('0'))
                               .arg(section % 60, 2, 10, QLatin1Char('0'));
        }
        SitemapPage page;
        page.url = QStringLiteral("https://www.example.com/section-%1/page-%2.html").arg(section).arg(index);
        page.lastModified = lastModified;
        page.changeFrequency = weekly;
        page.priority = priorities[std::min(index == 0 ? 0 : 1 + index % 3, 3)];
        page.images = { logo, banner,
            { QStringLiteral("https://www.example.com/images/photos/%1.jpg").arg(index),
                QStringLiteral("[alt]: Photo of item %1").arg(index) } };
        pages.append(std::move(page));
    }
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(folder);

    QElapsedTimer timer;
    timer.start();
    const QList<SitemapPage> collection = generateCollection(count);
    std::printf("collection of %d pages generated in %.2f s, resident %ld MB\n", count, double(timer.elapsed()) / 1000,
        statusKilobytes("VmRSS:") / 1024);

    const bool peakReset = resetPeak();
    const long before = statusKilobytes("VmRSS:");
    XmlSitemapOptions options;
    options.images = true;
    CollectionSource source(collection);
    timer.restart();
    const XmlSitemapFiles files
        = XmlSitemapWriter::write(source, QDir(folder).filePath(QStringLiteral("sitemap.xml")), options);
    const double seconds = double(timer.elapsed()) / 1000;
    const long peak = statusKilobytes("VmHWM:");

    qint64 bytes = 0;
    for (const QString& path : files.writtenFiles)
        bytes += QFileInfo(path).size();
    std::printf("sitemap: %d chunks, %lld files, %.0f MB written, %lld failures\n", files.chunkCount,
        static_cast<long long>(files.writtenFiles.size()), double(bytes) / (1024 * 1024),
        static_cast<long long>(files.failures.size()));
    std::printf("seconds %.2f\n", seconds);
    if (peakReset)
        std::printf("peak memory added %.1f MB (resident before %ld MB, peak %ld MB)\n", double(peak - before) / 1024,
            before / 1024, peak / 1024);
    else
        std::printf("peak memory added: unknown (this kernel cannot reset the peak)\n");
    return files.failures.isEmpty() ? 0 : 1;
}
