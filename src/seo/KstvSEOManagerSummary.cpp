// The duplicate groups, the short summary, the image list and the summary chart of the SEO engine.

#include "seo/KstvSEOManager.h"

#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "seo/SeoEngineHost.h"
#include "seo/SeoImageList.h"

// Called by add and clear, because any change to the collection outdates all three tables.
void KstvSEOManager::dropGroupTables()
{
    m_duplicates.reset();
    m_duplicateTitles.reset();
    m_duplicateDescriptions.reset();
}

// `pages` is used only when no table is held. The returned reference lasts until dropGroupTables,
// so callers that keep the table take a copy.
const SeoDuplicateGroups::Table& KstvSEOManager::possibleDuplicates(const QList<KstvUrl*>& pages)
{
    if (!m_duplicates)
        m_duplicates = SeoDuplicateGroups::buildPossibleDuplicates(pages);
    return *m_duplicates;
}

const SeoDuplicateGroups::Table& KstvSEOManager::duplicateTitles(const QList<KstvUrl*>& pages)
{
    if (!m_duplicateTitles)
        m_duplicateTitles = SeoDuplicateGroups::buildDuplicateTitles(pages);
    return *m_duplicateTitles;
}

const SeoDuplicateGroups::Table& KstvSEOManager::duplicateDescriptions(const QList<KstvUrl*>& pages)
{
    if (!m_duplicateDescriptions)
        m_duplicateDescriptions = SeoDuplicateGroups::buildDuplicateDescriptions(pages);
    return *m_duplicateDescriptions;
}

QHash<QString, QList<KstvUrl*>> KstvSEOManager::getDuplicates()
{
    // Testing the table here saves getCollection from building a list of all pages when the table
    // already exists.
    return m_duplicates ? *m_duplicates : possibleDuplicates(getCollection());
}

QHash<QString, QList<KstvUrl*>> KstvSEOManager::getDuplicateTitles()
{
    return m_duplicateTitles ? *m_duplicateTitles : duplicateTitles(getCollection());
}

QHash<QString, QList<KstvUrl*>> KstvSEOManager::getDuplicateDescriptions()
{
    return m_duplicateDescriptions ? *m_duplicateDescriptions : duplicateDescriptions(getCollection());
}

SeoShortSummary::Options KstvSEOManager::summaryOptions() const
{
    SeoShortSummary::Options options;
    options.keywordsChecked = m_host && m_host->getCountKeywordsForCurrentSite();
    options.imagesChecked = m_host && m_host->imagesChecked();
    // Read straight from the member because thresholds() may reload and is not const; a changed
    // default shows up here once thresholds() or clear has reloaded it.
    options.tooManyLinks = m_thresholds.tooManyLinks;
    return options;
}

QString KstvSEOManager::getShortSummary()
{
    // The last page may still be waiting for its links. Checking it now brings its link count and
    // marked images into this summary, and clearing the pointer keeps it from being counted again
    // later.
    if (m_awaitingLinks) {
        checkLinks(*m_awaitingLinks);
        m_awaitingLinks = nullptr;
    }
    // The tables are kept when someone asked for them; otherwise the counts need no lists.
    const SeoDuplicateGroups::Counts groups = m_duplicates && m_duplicateTitles && m_duplicateDescriptions
        ? SeoDuplicateGroups::countMembers(*m_duplicates, *m_duplicateTitles, *m_duplicateDescriptions)
        : SeoDuplicateGroups::countMembers(getCollection());
    // These are assigned, not added, so repeated summaries do not pile up. Members are counted
    // rather than groups: titles shared by 2 and by 3 self-canonical pages give 5.
    m_counters.possduplicates = groups.possibleDuplicates;
    m_counters.duplicatetitle = groups.titles;
    m_counters.duplicatedesc = groups.descriptions;

    // Built afresh from the marked occurrences on each call, so an image is not listed again by a
    // second summary.
    SeoImageList images;
    images.images.reserve(10);
    for (KstvLinkInstance* occurrence : std::as_const(m_markedImages))
        images.addIfImage(occurrence);
    m_counters.noalt = images.withoutAlt;
    // Stored before the chart is drawn, since drawSummaryChart takes its image total from
    // m_images.
    m_images = std::move(images.images);

    const SeoShortSummary::Options options = summaryOptions();
    drawSummaryChart(options);
    return SeoShortSummary::text(SeoShortSummary::rows(m_counters, options));
}

QString KstvSEOManager::getShortSummaryAsCSV() const
{
    return SeoShortSummary::csv(SeoShortSummary::rows(m_counters, summaryOptions()));
}

QList<KstvLinkInstance*> KstvSEOManager::getImageCollection() const
{
    // Empty until a summary has run since the last clear; hasImageCollection tells that apart from
    // a summary that found no images.
    return m_images.value_or(QList<KstvLinkInstance*>());
}

void KstvSEOManager::drawSummaryChart(const SeoShortSummary::Options& options)
{
    if (!m_seoChart)
        return;
    const std::int64_t images = m_images ? m_images->size() : 0;
    m_seoChart->showPercentages(SeoShortSummary::summaryRadarValues(m_counters, getCount(), images, options));
}

QByteArray KstvSEOManager::getseoRadarChartPNGImage() const
{
    if (!m_seoChart)
        return {};
    return m_seoChart->pngImage();
}
