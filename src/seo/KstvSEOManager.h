#pragma once

#include "lists/qbDataSource.h"
#include "model/FinishAction.h"
#include "seo/SeoCounters.h"
#include "seo/SeoDuplicateGroups.h"
#include "seo/SeoEngineService.h"
#include "seo/SeoMisspelledWords.h"
#include "seo/SeoRadarDisplay.h"
#include "seo/SeoShortSummary.h"
#include "seo/SeoThresholds.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class Defaults;
class KstvDataObject;
class KstvLinkInstance;
class KstvUrl;
class SeoEngineHost;

/// The crawl-time SEO engine of one site window. Its collection is the SEO page collection: the
/// internal pages the crawl offers, each kept once per actual URL and checked once against the
/// SEO thresholds as it is accepted. It keeps the problem counters, the pages-checked text, the
/// misspelled-word dictionary and the live radar chart current while a scan runs, and derives the
/// duplicate groups, the short summary (with its CSV twin and the summary chart) and the image
/// list when asked.
///
/// Accepting a page costs O(1): counters, the actual-URL lookup and the word dictionary grow as
/// pages arrive. The group tables are built when first asked for and dropped whenever a page is
/// added, so a table asked for during a scan never keeps stale members.
///
/// Main thread only (the base's lock guards appends for readers on other threads).
class KstvSEOManager final : public qbDataSource, public SeoEngineService {
public:
    /// `host` answers the finish action and the keyword setting and shows the pages-checked text;
    /// without one the scan is a plain one, keywords are not counted and nothing is shown.
    explicit KstvSEOManager(Defaults& defaults, SeoEngineHost* host = nullptr);
    ~KstvSEOManager() override;

    void setHost(SeoEngineHost* host) { m_host = host; }

    // Filling.

    /// Counts a redirect chain of more than 3 hops, then accepts the page unless a page with its
    /// actual URL is already held, and checks it.
    void add(KstvUrl* page) override;
    /// Pages only: any other record is ignored.
    void add(KstvDataObject* record) override;
    void linksWereWalked(KstvUrl* page) override;
    void clear() override;
    void addWordsForLCurl(const QSet<QString>& misspelled, KstvUrl* page) override;
    void incMixedContent() override;
    /// Sets the mixed-content counter from an insecure-content list (entries of type 1 hold the
    /// offending URLs of one page): the count the crawl made, for scan data loaded from a file.
    void setMixedContentFromInsecureList(const QList<QVariantMap>& insecureList);
    void incNumberDone() override;

    // Results.

    QList<KstvUrl*> getCollection() const override;
    std::int64_t getTotalPageCount() const override { return getCount(); }
    const SeoCounters& counters() const { return m_counters; }
    /// The thresholds the next page is checked against.
    const SeoThresholds& thresholds();
    std::optional<MisspelledWordDictionary> getMisspelledWordDictionary() const override
    {
        return m_misspelled.dictionary();
    }

    QHash<QString, QList<KstvUrl*>> getDuplicates() override;
    QHash<QString, QList<KstvUrl*>> getDuplicateTitles() override;
    QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() override;

    /// Rebuilds the image list and the group and image counters, redraws the summary chart and
    /// answers the summary text.
    QString getShortSummary() override;
    /// The summary as CSV from the counters as they stand (those of the last summary).
    QString getShortSummaryAsCSV() const;
    QList<KstvLinkInstance*> getImageCollection() const override;
    /// Whether a summary built the image list since the last clear.
    bool hasImageCollection() const { return m_images.has_value(); }
    /// The summary's conditions now: keywords as the host says, images as "checkImages" says.
    SeoShortSummary::Options summaryOptions() const;

    /// "1 page found" / "%i pages found" for a page search, else "%i page(s) scanned".
    static QString pagesCheckedText(FinishAction action, std::int64_t pages);

    // Charts. Either may be absent; the engine hands its shares to whichever is connected.

    void setScanningRadarChart(std::shared_ptr<SeoRadarDisplay> chart) { m_scanningChart = std::move(chart); }
    void setSeoRadarChart(std::shared_ptr<SeoRadarDisplay> chart) { m_seoChart = std::move(chart); }
    const std::shared_ptr<SeoRadarDisplay>& scanningRadarChart() const { return m_scanningChart; }
    const std::shared_ptr<SeoRadarDisplay>& seoRadarChart() const { return m_seoChart; }
    void updateScanningRadarChart() override;
    /// PNG data of the summary chart; empty when none is connected.
    QByteArray getseoRadarChartPNGImage() const;

private:
    void checkPage(KstvUrl& page);
    /// The link checks of a page whose links are in: the link count and its marked images.
    void checkLinks(const KstvUrl& page);
    void dropGroupTables();
    const SeoDuplicateGroups::Table& possibleDuplicates(const QList<KstvUrl*>& pages);
    const SeoDuplicateGroups::Table& duplicateTitles(const QList<KstvUrl*>& pages);
    const SeoDuplicateGroups::Table& duplicateDescriptions(const QList<KstvUrl*>& pages);
    void drawSummaryChart(const SeoShortSummary::Options& options);

    Defaults& m_defaults;
    SeoEngineHost* m_host;
    // Changes of the threshold defaults are observed through this object.
    std::unique_ptr<QObject> m_context;
    SeoThresholds m_thresholds;
    bool m_thresholdsStale = false;

    SeoCounters m_counters;
    QHash<QString, KstvUrl*> m_byActualUrl;
    // The last page accepted before its links were walked; its link count waits for them.
    const KstvUrl* m_awaitingLinks = nullptr;
    std::optional<SeoDuplicateGroups::Table> m_duplicates;
    std::optional<SeoDuplicateGroups::Table> m_duplicateTitles;
    std::optional<SeoDuplicateGroups::Table> m_duplicateDescriptions;
    std::optional<QList<KstvLinkInstance*>> m_images;
    // Occurrences that may be images without alt text or with one, page by page in collection
    // order.
    QList<KstvLinkInstance*> m_markedImages;
    SeoMisspelledWords m_misspelled;

    std::shared_ptr<SeoRadarDisplay> m_scanningChart;
    std::shared_ptr<SeoRadarDisplay> m_seoChart;

    /// The pages-checked line last made: it is asked for with every URL checked, but only a new
    /// page (or another finish action) changes it.
    struct PagesChecked {
        FinishAction action {};
        std::int64_t pages = -1;
        QString text;
    };
    PagesChecked m_pagesChecked;
};
