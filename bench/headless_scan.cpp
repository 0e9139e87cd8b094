// Runs one scan without a window, as an unattended scan would, and reports its speed, CPU time,
// memory and the broken links it found.
//
//   headless_scan --url URL [--threads N] [--images on|off] [--robots on|off] [--timeout S]
//                 [--csv FILE] [--max-seconds S] [--workers N] [--http-threads N]
//                 [--spelling on|off] [--grammar on|off]
//   headless_scan --settings FILE [--csv FILE] [--max-seconds S]
//
// With --url the site is stored in a throw-away home (its own defaults and config folders), so
// the run leaves nothing behind and reads nothing of the user's. With --settings, FILE (a
// scheduled-scan file or an exported site) is opened as the site manager opens it, against the
// user's own stored sites and defaults, and the site it shows is scanned.
//
// Progress goes to stderr at most once a second. At the end, stdout gets "key value" lines
// (seconds, cpu_seconds, records, occurrences, idle_rss_kb, peak_rss_kb, ...) for scripts, the
// SEO engine's cost (seo_cpu_seconds: its share of the scan's CPU time; seo_summary_seconds: the
// groups and summary at the end) and the SEO short summary, one "seo: " line per figure; the
// CSV (url, status, referring page; one row per page linking to a broken URL) goes to FILE.

#include "crawl/ConfigManagerCrawlSite.h"
#include "crawl/CrawlEngine.h"
#include "crawl/HeadlessScanUi.h"
#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"
#include "lists/TableLayout.h"
#include "lists/TableWriter.h"
#include "lists/qbDataSource.h"
#include "model/KstvDataObject.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"
#include "platform/CredentialStore.h"
#include "platform/CurlMulti.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "seo/KstvSEOManager.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvFixedSpellLanguages.h"
#include "sites/KstvHeadlessSiteManagerUi.h"
#include "sites/KstvOpenSettingsOutcome.h"
#include "sites/KstvSitesCollection.h"
#include "sites/ScanSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Options {
    QString url;
    QString settingsFile;
    QString csvFile;
    int threads = 16;
    /// Page-parsing threads; 0: one fewer than the cores.
    int workers = 0;
    /// HTTP threads; 0: chosen by the cores.
    int httpThreads = 0;
    bool images = true;
    bool robots = true;
    bool spelling = false;
    bool grammar = false;
    int timeoutSeconds = 30;
    int maxSeconds = 0;
    /// One custom request header, "Name: value", as the site's first custom header.
    QString header;
};

void usage()
{
    std::fprintf(stderr,
        "usage: headless_scan --url URL [--threads N] [--images on|off] [--robots on|off] [--timeout S]\n"
        "                     [--csv FILE] [--max-seconds S] [--workers N] [--http-threads N]\n"
        "                     [--header 'Name: value'] [--spelling on|off] [--grammar on|off]\n"
        "       headless_scan --settings FILE [--csv FILE] [--max-seconds S]\n");
}

std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        if (i + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments.at(++i);
        const bool on = value == QLatin1String("on") || value == QLatin1String("1") || value == QLatin1String("yes");
        if (name == QLatin1String("--url"))
            options.url = value;
        else if (name == QLatin1String("--settings"))
            options.settingsFile = value;
        else if (name == QLatin1String("--csv"))
            options.csvFile = value;
        else if (name == QLatin1String("--threads"))
            options.threads = value.toInt();
        else if (name == QLatin1String("--images"))
            options.images = on;
        else if (name == QLatin1String("--robots"))
            options.robots = on;
        else if (name == QLatin1String("--spelling"))
            options.spelling = on;
        else if (name == QLatin1String("--grammar"))
            options.grammar = on;
        else if (name == QLatin1String("--timeout"))
            options.timeoutSeconds = value.toInt();
        else if (name == QLatin1String("--max-seconds"))
            options.maxSeconds = value.toInt();
        else if (name == QLatin1String("--workers"))
            options.workers = value.toInt();
        else if (name == QLatin1String("--http-threads"))
            options.httpThreads = value.toInt();
        else if (name == QLatin1String("--header") && value.contains(QLatin1Char(':')))
            options.header = value;
        else
            return std::nullopt;
    }
    if (options.url.isEmpty() == options.settingsFile.isEmpty() || options.threads < 1)
        return std::nullopt;
    return options;
}

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakRssKb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long currentRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

/// One row of the broken-links table: a broken URL as one page links to it.
class BrokenLinkRow final : public KstvDataObject {
public:
    BrokenLinkRow(QString url, QString status, QString referrer)
        : m_url(std::move(url))
        , m_status(std::move(status))
        , m_referrer(std::move(referrer))
    {
    }

    const QString& url() const { return m_url; }
    const QString& referrer() const { return m_referrer; }

    QString getFieldByName(const QString& key, const ModelSettings&) const override
    {
        if (key == QLatin1String("url"))
            return m_url;
        if (key == QLatin1String("status"))
            return m_status;
        if (key == QLatin1String("referrer"))
            return m_referrer;
        return {};
    }

private:
    QString m_url;
    QString m_status;
    QString m_referrer;
};

/// The site as stored settings: a throw-away home holding one site made from the flags, or the
/// user's own stored sites when a settings file is given.
class SiteSetup {
public:
    bool open(const Options& options)
    {
        if (options.settingsFile.isEmpty()) {
            if (!m_home.isValid())
                return false;
            // Everything the sites code and the log write lands in the temporary home.
            qputenv("XDG_CONFIG_HOME", QDir(m_home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", QDir(m_home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
        }
        // The process-wide defaults, as the application has them.
        m_defaults = &Defaults::shared();
        Log::setDefaults(m_defaults);
        Log::setFilePath({});
        m_collection = std::make_unique<KstvSitesCollection>(*m_defaults, m_credentials);

        QString settingsFile = options.settingsFile;
        if (settingsFile.isEmpty()) {
            QVariantMap site {
                { QStringLiteral("id"), QStringLiteral("bench") },
                { QStringLiteral("name"), QStringLiteral("bench") },
                { QStringLiteral("startingUrl"), options.url },
                { QStringLiteral("numberOfThreads"), QString::number(options.threads) },
                { QStringLiteral("timeout"), QString::number(options.timeoutSeconds) },
                { QStringLiteral("checkImages"), options.images },
                { QStringLiteral("blacklistByRobotsTxt"), options.robots },
                { QStringLiteral("checkSpelling"), options.spelling },
                { QStringLiteral("checkGrammar"), options.grammar },
                { QStringLiteral("linksLimit"), qint64(ScanSettings::maximumLinksLimit) },
            };
            if (!options.header.isEmpty()) {
                const qsizetype colon = options.header.indexOf(QLatin1Char(':'));
                site.insert(QStringLiteral("customHeaderKey1"), options.header.left(colon).trimmed());
                site.insert(QStringLiteral("customHeaderValue1"), options.header.mid(colon + 1).trimmed());
            }
            m_defaults->set(QStringLiteral("websites"), QVariantList { site });
            if (!m_defaults->save().ok())
                return false;
            settingsFile = QDir(m_home.path()).filePath(QStringLiteral("bench.zurorararo"));
            if (!PropertyList::writeFile(
                    settingsFile, QVariantMap { { QStringLiteral("id"), QStringLiteral("bench") } })
                     .ok())
                return false;
        }

        KstvConfigManager::Services services { m_collection.get(), &m_ui, &m_languages };
        m_manager = std::make_unique<KstvConfigManager>(services);
        m_manager->setUp();
        // A file naming a site not yet stored only adds and shows it; the bench scans that site
        // all the same rather than making the caller run it twice.
        const KstvOpenSettingsOutcome outcome = m_manager->openSettings(settingsFile);
        if (outcome.action == KstvOpenSettingsOutcome::Action::Ignored)
            return false;
        m_site = std::make_unique<ConfigManagerCrawlSite>(*m_manager);
        return true;
    }

    ~SiteSetup()
    {
        m_site.reset();
        m_manager.reset();
        m_collection.reset();
        Log::setDefaults(nullptr);
    }

    Defaults& defaults() { return *m_defaults; }
    CrawlSite& site() { return *m_site; }

private:
    QTemporaryDir m_home;
    Defaults* m_defaults = nullptr;
    CredentialStore m_credentials { std::make_unique<CredentialStore::MemoryBackend>() };
    KstvFixedSpellLanguages m_languages { { QStringLiteral("en_US") } };
    KstvHeadlessSiteManagerUi m_ui;
    std::unique_ptr<KstvSitesCollection> m_collection;
    std::unique_ptr<KstvConfigManager> m_manager;
    std::unique_ptr<ConfigManagerCrawlSite> m_site;
};

// The scan's own settings decide how a record answers, as they did while it ran.
ModelSettings scanModelSettings(const ZozoRidazavHub& hub)
{
    const std::shared_ptr<const ScanSettings> settings = hub.settingsSnapshot();
    return settings ? settings->modelSettings() : ModelSettings {};
}

Result<void> writeBrokenLinks(ZozoRidazavHub& hub, const QString& path, qint64& brokenUrls, qint64& rows)
{
    const ModelSettings model = scanModelSettings(hub);
    std::vector<std::unique_ptr<BrokenLinkRow>> owned;
    qbDataSource table;
    for (std::int64_t i = 0; i < hub.getCount(); ++i) {
        const KstvUrl* record = hub.urlAt(i);
        if (!record || !record->isInBadCollection())
            continue;
        ++brokenUrls;
        const QString url = record->getActualLinkUrl();
        const QString status = record->getStatus(model);
        const OccurrenceArray& inbound = record->getInboundInstances();
        if (inbound.isEmpty())
            owned.push_back(std::make_unique<BrokenLinkRow>(url, status, QString()));
        for (const KstvLinkInstance* link : inbound) {
            const KstvUrl* page = link ? link->parent() : nullptr;
            owned.push_back(std::make_unique<BrokenLinkRow>(url, status, page ? page->getActualLinkUrl() : QString()));
        }
    }
    // In URL and referrer order: the order records are found in follows the order of the answers,
    // and two runs are compared byte for byte.
    std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) {
        return std::pair(a->url(), a->referrer()) < std::pair(b->url(), b->referrer());
    });
    for (const auto& row : owned)
        table.add(row.get());
    rows = qint64(owned.size());
    if (path.isEmpty())
        return {};
    const TableLayout layout({ TableColumn { QStringLiteral("url"), QStringLiteral("url") },
        TableColumn { QStringLiteral("status"), QStringLiteral("status") },
        TableColumn { QStringLiteral("referrer"), QStringLiteral("referring page") } });
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1").arg(path));
    Result<void> written = TableWriter::writeCsvForTable(table, layout, file);
    if (!written.ok())
        return written;
    if (!file.commit())
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1").arg(path));
    return {};
}

double threadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Passes every call on to the engine and adds up the time the engine's calls take. The scan runs
/// on this one thread, so that is the engine's CPU time; the monotonic clock is read without a
/// system call, where the thread's CPU clock would cost more than most calls it measures.
class TimedSeoEngine final : public SeoEngineService {
public:
    explicit TimedSeoEngine(KstvSEOManager& engine)
        : m_engine(engine)
    {
    }

    double seconds() const { return m_seconds; }

    void add(KstvUrl* page) override
    {
        timed([&] { m_engine.add(page); });
    }
    void linksWereWalked(KstvUrl* page) override
    {
        timed([&] { m_engine.linksWereWalked(page); });
    }
    void clear() override
    {
        timed([&] { m_engine.clear(); });
    }
    void addWordsForLCurl(const QSet<QString>& words, KstvUrl* page) override
    {
        timed([&] { m_engine.addWordsForLCurl(words, page); });
    }
    void incMixedContent() override
    {
        timed([&] { m_engine.incMixedContent(); });
    }
    void updateScanningRadarChart() override
    {
        timed([&] { m_engine.updateScanningRadarChart(); });
    }
    void incNumberDone() override
    {
        timed([&] { m_engine.incNumberDone(); });
    }
    QList<KstvUrl*> getCollection() const override { return m_engine.getCollection(); }
    std::int64_t getTotalPageCount() const override { return m_engine.getTotalPageCount(); }
    QString getShortSummary() override { return m_engine.getShortSummary(); }
    QList<KstvLinkInstance*> getImageCollection() const override { return m_engine.getImageCollection(); }
    std::optional<MisspelledWordDictionary> getMisspelledWordDictionary() const override
    {
        return m_engine.getMisspelledWordDictionary();
    }
    QHash<QString, QList<KstvUrl*>> getDuplicates() override { return m_engine.getDuplicates(); }
    QHash<QString, QList<KstvUrl*>> getDuplicateTitles() override { return m_engine.getDuplicateTitles(); }
    QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() override { return m_engine.getDuplicateDescriptions(); }

private:
    template <typename Call> void timed(Call call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    KstvSEOManager& m_engine;
    double m_seconds = 0;
};

// Ends the event loop the moment the scan ends, so the figures include no wait for a timer.
class ScanEndObserver final : public ScanObserver {
public:
    void runStateChanged(ScanRunState state, GoAction) override
    {
        if (state == ScanRunState::Finished || state == ScanRunState::Failed)
            QCoreApplication::quit();
    }
};

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(QCoreApplication::arguments());
    if (!options) {
        usage();
        return 2;
    }
    CurlMulti::setThreadCount(options->httpThreads);

    SiteSetup setup;
    if (!setup.open(*options)) {
        std::fprintf(stderr, "headless_scan: the site's settings could not be opened\n");
        return 1;
    }
    HeadlessScanUi ui;
    ZozoRidazavHub::Services services;
    services.site = &setup.site();
    services.defaults = &setup.defaults();
    services.ui = &ui;
    ScanEndObserver endObserver;
    services.observer = &endObserver;
    KstvSEOManager seo(setup.defaults());
    TimedSeoEngine timedSeo(seo);
    services.seoEngine = &timedSeo;
    ZozoRidazavHub hub(services);
    seo.setHost(&hub.seoEngineHost());
    CrawlEngine engine(hub);
    engine.pageProcessing().setParseWorkers(options->workers);

    const long idleRss = currentRssKb();
    const long idlePeak = peakRssKb();
    const double cpuBefore = cpuSeconds();
    const double mainCpuBefore = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();

    QTimer progress;
    progress.setInterval(1000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        std::fprintf(stderr, "%6.0fs  %llu of %lld URLs checked, %.0f/s, RSS %ld MB\n",
            double(clock.elapsed()) / 1000.0, static_cast<unsigned long long>(hub.progress().numberDone()),
            static_cast<long long>(hub.getCount()),
            double(hub.progress().numberDone()) * 1000.0 / double(std::max<qint64>(1, clock.elapsed())),
            currentRssKb() / 1024);
    });
    progress.start();
    // The observer ends the loop with the scan; this timer only watches the time limit.
    QTimer poll;
    poll.setInterval(50);
    bool timedOut = false;
    // A start that fails (no URL can be made, a file that cannot be read) ends as well: there is
    // nothing more to wait for.
    const auto ended
        = [&hub] { return hub.runState() == ScanRunState::Finished || hub.runState() == ScanRunState::Failed; };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (options->maxSeconds > 0 && clock.elapsed() > qint64(options->maxSeconds) * 1000) {
            timedOut = true;
            hub.stop();
            QCoreApplication::quit();
        }
    });
    poll.start();
    hub.startScan();
    // Without a starting URL nothing starts at all.
    const bool started = hub.runState() != ScanRunState::Idle;
    if (started && !ended())
        QCoreApplication::exec();
    progress.stop();
    poll.stop();
    if (!started || hub.runState() == ScanRunState::Failed) {
        const QString reason = started ? hub.startError() : QStringLiteral("the site has no starting URL");
        std::fprintf(stderr, "headless_scan: the scan could not start: %s\n", qPrintable(reason));
        std::printf("finished no (start failed)\n");
        return 1;
    }

    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    // The main thread files every result and starts every request: the scan's one serial stage.
    const double mainCpu = threadCpuSeconds() - mainCpuBefore;
    const ModelSettings model = scanModelSettings(hub);
    std::int64_t occurrences = 0;
    std::int64_t pages = 0;
    std::int64_t statusSaysBad = 0;
    std::int64_t spellingPages = 0;
    std::int64_t grammarPages = 0;
    std::int64_t grammarPartialPages = 0;
    for (std::int64_t i = 0; i < hub.getCount(); ++i) {
        const KstvUrl* record = hub.urlAt(i);
        occurrences += record->occurrencesCount();
        if (record->outboundLinkCount() > 0)
            ++pages;
        spellingPages += record->getSpellingCount() > 0;
        grammarPages += record->getGrammarCount() > 0;
        grammarPartialPages += record->isGrammarCountPartial();
        if (!record->shouldBeMemberOfBadCollection(model) && !record->isInBadCollection())
            ++statusSaysBad;
    }
    const double summaryStart = threadCpuSeconds();
    const QString seoSummary = seo.getShortSummary();
    const double summarySeconds = threadCpuSeconds() - summaryStart;
    qint64 brokenUrls = 0;
    qint64 rows = 0;
    const Result<void> written = writeBrokenLinks(hub, options->csvFile, brokenUrls, rows);
    if (!written.ok())
        std::fprintf(stderr, "headless_scan: %s\n", qPrintable(written.error().message));

    std::printf("finished %s\n", timedOut ? "no (time limit)" : "yes");
    std::printf("seconds %.3f\n", seconds);
    std::printf("cpu_seconds %.3f\n", cpu);
    std::printf("main_thread_cpu_seconds %.3f\n", mainCpu);
    std::printf("records %lld\n", static_cast<long long>(hub.getCount()));
    std::printf("checked %llu\n", static_cast<unsigned long long>(hub.progress().numberDone()));
    std::printf("pages_with_links %lld\n", static_cast<long long>(pages));
    std::printf("occurrences %lld\n", static_cast<long long>(occurrences));
    std::printf("urls_per_second %.1f\n", double(hub.progress().numberDone()) / seconds);
    std::printf("pages_per_second %.1f\n", double(pages) / seconds);
    std::printf("broken_urls %lld\n", static_cast<long long>(brokenUrls));
    std::printf("broken_rows %lld\n", static_cast<long long>(rows));
    std::printf("bad_status_not_flagged %lld\n", static_cast<long long>(statusSaysBad));
    std::printf("idle_rss_kb %ld\n", idleRss);
    std::printf("idle_peak_rss_kb %ld\n", idlePeak);
    std::printf("peak_rss_kb %ld\n", peakRssKb());
    std::printf("parse_workers %d\n", engine.pageProcessing().parseWorkers());
    if (const CurlMulti* multi = CurlMulti::existingInstance())
        std::printf("http_threads %d\n", multi->threadCount());
    if (options->spelling)
        std::printf("spelling_pages %lld\n", static_cast<long long>(spellingPages));
    if (options->grammar) {
        std::printf("grammar_pages %lld\n", static_cast<long long>(grammarPages));
        std::printf("grammar_partial_pages %lld\n", static_cast<long long>(grammarPartialPages));
    }
    std::printf("seo_pages %lld\n", static_cast<long long>(seo.getTotalPageCount()));
    std::printf("seo_cpu_seconds %.3f\n", timedSeo.seconds());
    std::printf("seo_cpu_share_percent %.2f\n", cpu > 0 ? timedSeo.seconds() / cpu * 100.0 : 0.0);
    std::printf("seo_summary_seconds %.3f\n", summarySeconds);
    for (const QString& line : seoSummary.split(u'\n', Qt::SkipEmptyParts))
        std::printf("seo: %s\n", qPrintable(line));
    return written.ok() && !timedOut ? 0 : 1;
}
