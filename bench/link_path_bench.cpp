// The per-link path of a scan: every link a page hands out is resolved against the page, tested
// against the scope rules and rule lists, looked up among the records already known and recorded
// as an occurrence (with a new record when it is new). The first half runs where the page was
// parsed (`LinkPreparer`), the second on the main thread (`PageLinkWalker`), whose rate bounds a
// scan. Measures links per second of each half and of both on one thread, and the memory each
// occurrence costs, against a scan that already holds 100,000 records.

#include "crawl/CrawlSite.h"
#include "crawl/HubPageProcessing.h"
#include "crawl/LinkPreparer.h"
#include "crawl/PageLinkWalker.h"
#include "crawl/ScopeRules.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

class BenchSite final : public CrawlSite {
public:
    BenchSite() { m_form.setText(QStringLiteral("linksLimitField"), QStringLiteral("6000000")); }
    KstvSettingsForm& form() override { return m_form; }
    const KstvSettingsForm& form() const override { return m_form; }
    QString startingUrl() const override { return QStringLiteral("http://site.test/"); }
    void setStartingUrl(const QString&) override { }
    QString siteId() const override { return QStringLiteral("bench"); }
    QStringList checkBlacklist() const override { return {}; }
    QStringList followBlacklist() const override { return {}; }
    QStringList followWhitelist() const override { return {}; }
    QStringList ignoreList() const override { return {}; }
    void synchronise() override { }
    void setStatusAndDateStampForCurrentSite(const QString&) override { }
    bool countKeywords() const override { return false; }
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString&) const override { return std::nullopt; }

private:
    KstvSettingsForm m_form;
};

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Defaults defaults;
    Log::setDefaults(&defaults);
    Log::setFilePath({});

    const int recordCount = 100000;
    // A shorter run (pages as the first argument) suits instruction counting under valgrind.
    const int pageCount = argc > 1 ? std::max(0, std::atoi(argv[1])) : 20000;
    const int linksPerPage = 150; // 3,000,000 links

    BenchSite site;
    ZozoRidazavHub::Services services;
    services.site = &site;
    services.defaults = &defaults;
    ZozoRidazavHub hub(services);

    ScopeSettings settings;
    settings.domains = { QStringLiteral("site.test") };
    settings.ignoreSubdomain = true;
    settings.followBlacklist = ScopeSettings::compileTerms({ QStringLiteral("/private/"), QStringLiteral("logout") });
    settings.checkBlacklist = ScopeSettings::compileTerms({ QStringLiteral("*.zip$") });
    settings.robots = std::make_shared<RobotsRuleSet>(
        RobotsRules::parse(QStringLiteral("User-agent: *\nDisallow: /cgi-bin/\nDisallow: /*?print=\n"),
            *Url::parse(QStringLiteral("http://site.test/"))));
    hub.scope() = ScopeRules(settings);

    // The scan so far: 100,000 records, each registered under its own key.
    for (int i = 0; i < recordCount; ++i) {
        KstvUrl* record = hub.createUrl();
        record->setLinkUrlTrimQuery(QStringLiteral("http://site.test/p/%1.html").arg(i), false);
        hub.add(record);
    }

    // Links as pages hand them out: mostly known pages, some new ones, externals, fragments,
    // queries, mail links and parent-relative paths.
    std::mt19937 random(42);
    std::vector<QString> links;
    links.reserve(size_t(linksPerPage) * 64);
    for (int i = 0; i < linksPerPage * 64; ++i) {
        const int n = int(random() % std::uint32_t(recordCount + recordCount / 5));
        switch (random() % 10) {
        case 0:
            links.push_back(QStringLiteral("https://ext%1.test/a/b?c=%2").arg(n % 500).arg(n));
            break;
        case 1:
            links.push_back(QStringLiteral("../p/%1.html#section").arg(n));
            break;
        case 2:
            links.push_back(QStringLiteral("mailto:someone%1@site.test").arg(n % 50));
            break;
        case 3:
            links.push_back(QStringLiteral("/p/%1.html?utm=%2").arg(n).arg(n % 7));
            break;
        default:
            links.push_back(QStringLiteral("/p/%1.html").arg(n));
            break;
        }
    }

    const std::shared_ptr<const LinkPreparer::Rules> rules
        = LinkPreparer::rulesFor(hub.scope(), hub.settings(), TextEncodings::Utf8);
    const QString noText;

    // The half a parsing thread does: every page's links prepared (and thrown away, as a filed
    // page's are).
    std::int64_t prepared = 0;
    const auto prepareStarted = std::chrono::steady_clock::now();
    const double prepareCpuStarted = threadSeconds();
    std::vector<std::vector<PreparedLink>> pages(64);
    for (int page = 0; page < pageCount; ++page) {
        const std::size_t offset = std::size_t(page % 64) * std::size_t(linksPerPage);
        // Every page of the scan lies in the same folder, so each prepared list suits every page.
        const ScopeRules::PageBase base = hub.scope().pageBase(hub.urlAt(page % recordCount)->getActualLinkUrl());
        std::vector<PreparedLink> list;
        list.reserve(std::size_t(linksPerPage));
        for (int k = 0; k < linksPerPage; ++k) {
            PreparedLink link;
            link.href = links[offset + std::size_t(k)];
            link.text = noText;
            ++prepared;
            if (LinkPreparer::prepare(link, base, *rules))
                list.push_back(std::move(link));
        }
        if (page < 64)
            pages[std::size_t(page)] = std::move(list);
    }
    const double prepareSeconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepareStarted).count();
    const double prepareCpu = threadSeconds() - prepareCpuStarted;

    // The main thread's half: the prepared links filed by the scan's own walk.
    HubPageProcessing processing(hub, {});
    const long memoryBefore = residentBytes();
    const std::size_t occurrencesBefore = hub.store().instanceCount();
    std::int64_t processed = 0;
    const auto started = std::chrono::steady_clock::now();
    // Thread CPU time as well: on a loaded machine the wall clock also counts time spent waiting.
    const double cpuStarted = threadSeconds();
    for (int page = 0; page < pageCount; ++page) {
        KstvUrl* parent = hub.urlAt(page % recordCount);
        const PageSettings settings = PageSettings::read(processing);
        PageLinkWalker walker(processing, settings);
        walker.walk(*parent, pages[std::size_t(page % 64)]);
        processed += linksPerPage;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpuSeconds = threadSeconds() - cpuStarted;
    const std::size_t occurrences = hub.store().instanceCount() - occurrencesBefore;
    const long memoryAfter = residentBytes();

    std::printf(
        "prepared (parsing thread's half): %lld links in %.3f s: %.0f links/s, thread CPU %.3f s: %.0f links/s\n",
        (long long)prepared, prepareSeconds, double(prepared) / prepareSeconds, prepareCpu,
        double(prepared) / prepareCpu);
    std::printf("filed (main thread's half): %lld links in %.3f s: %.0f links/s (single thread, wall clock)\n",
        (long long)processed, seconds, double(processed) / seconds);
    std::printf("thread CPU time %.3f s: %.0f links/s\n", cpuSeconds, double(processed) / cpuSeconds);
    std::printf("both halves on one thread (CPU): %.0f links/s\n", double(processed) / (cpuSeconds + prepareCpu));
    std::printf("records: %lld, occurrences: %zu, resident growth: %.1f bytes per occurrence (new records included)\n",
        (long long)hub.getCount(), occurrences,
        occurrences ? double(memoryAfter - memoryBefore) / double(occurrences) : 0.0);
    return 0;
}
