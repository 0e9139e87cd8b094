#include "seo/KstvSEOManager.h"

#include "model/KstvUrl.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "seo/SeoEngineHost.h"
#include "seo/SeoImageList.h"
#include "seo/SeoPageRules.h"

KstvSEOManager::KstvSEOManager(Defaults& defaults, SeoEngineHost* host)
    : m_defaults(defaults)
    , m_host(host)
    , m_context(std::make_unique<QObject>())
    , m_thresholds(SeoThresholds::read(defaults))
{
    // Thresholds are read once and again only after one of them changed, not as text per page.
    for (const QString& key : SeoThresholds::keys())
        m_defaults.observe(key, m_context.get(), [this] { m_thresholdsStale = true; });
}

KstvSEOManager::~KstvSEOManager() = default;

const SeoThresholds& KstvSEOManager::thresholds()
{
    if (m_thresholdsStale) {
        m_thresholds = SeoThresholds::read(m_defaults);
        m_thresholdsStale = false;
    }
    return m_thresholds;
}

void KstvSEOManager::add(KstvDataObject* record)
{
    if (auto* page = dynamic_cast<KstvUrl*>(record))
        add(page);
}

void KstvSEOManager::add(KstvUrl* page)
{
    if (!page)
        return;
    // Counted before the duplicate test: a chain that ends on a page already held still counts.
    if (page->getRedirectCount() > 3)
        ++m_counters.redirectchain;
    if (m_byActualUrl.isEmpty())
        m_byActualUrl.reserve(100);
    // One lookup finds the page's place or makes it; a place already filled holds a page.
    KstvUrl*& held = m_byActualUrl[page->getActualLinkUrl()];
    if (held)
        return;
    held = page;
    qbDataSource::add(page);
    dropGroupTables();
    checkPage(*page);
    // The crawl counts a URL done before it reads the page, so the text would otherwise lag one
    // page behind, to the end of the scan.
    incNumberDone();
}

void KstvSEOManager::checkPage(KstvUrl& page)
{
    const SeoThresholds& limits = thresholds();
    if (SeoPageRules::isUntitled(page))
        ++m_counters.notitle;
    else if (SeoPageRules::hasLongTitle(page, limits))
        ++m_counters.titlelength;

    if (SeoPageRules::hasNoDescription(page))
        ++m_counters.nodesc;
    else if (SeoPageRules::hasDescriptionOfWrongLength(page, limits))
        ++m_counters.metadesclength;

    // The crawl offers a page before walking its links; its links are checked once they are in.
    // A page still waiting when the next one comes is checked with the links it has.
    if (m_awaitingLinks)
        checkLinks(*m_awaitingLinks);
    m_awaitingLinks = nullptr;
    if (page.getOutboundInstances().isEmpty())
        m_awaitingLinks = &page;
    else
        checkLinks(page);

    if (page.isKeywordStuffed())
        ++m_counters.keywordstuffed;
    if (SeoPageRules::isThinContent(page, limits))
        ++m_counters.thincontent;
    if (page.getHeadContainsNoIndex())
        ++m_counters.pagesExcludedNoIndex;
}

void KstvSEOManager::checkLinks(const KstvUrl& page)
{
    if (SeoPageRules::hasTooManyLinks(page, thresholds()))
        ++m_counters.toomanylinks;
    SeoImageList::noteMarkedOccurrences(page, m_markedImages);
}

void KstvSEOManager::linksWereWalked(KstvUrl* page)
{
    if (!page || page != m_awaitingLinks)
        return;
    m_awaitingLinks = nullptr;
    checkLinks(*page);
}

void KstvSEOManager::clear()
{
    Log::line(2, QStringLiteral("SEOManager clear"));
    qbDataSource::clear();
    dropGroupTables();
    m_misspelled.clear();
    m_byActualUrl = QHash<QString, KstvUrl*>();
    m_awaitingLinks = nullptr;
    m_images.reset();
    m_markedImages = QList<KstvLinkInstance*>();
    m_counters = SeoCounters();
    // A new scan takes the thresholds as they are now.
    m_thresholds = SeoThresholds::read(m_defaults);
    m_thresholdsStale = false;
}

void KstvSEOManager::addWordsForLCurl(const QSet<QString>& misspelled, KstvUrl* page)
{
    if (page)
        m_misspelled.addWords(misspelled, page);
}

void KstvSEOManager::incMixedContent() { ++m_counters.mixedContent; }

void KstvSEOManager::setMixedContentFromInsecureList(const QList<QVariantMap>& insecureList)
{
    // The crawl counts one per insecure file a secure page loads, and files each of them under
    // the page's type 1 entry.
    std::int32_t count = 0;
    for (const QVariantMap& entry : insecureList) {
        if (entry.value(QStringLiteral("type")).toInt() == 1)
            count += std::int32_t(entry.value(QStringLiteral("array")).toList().size());
    }
    m_counters.mixedContent = count;
}

QString KstvSEOManager::pagesCheckedText(FinishAction action, std::int64_t pages)
{
    if (action == FinishAction::PageSearch) {
        if (pages == 1)
            return localised(QStringLiteral("1 page found"));
        return QStringLiteral("%1 %2").arg(QString::number(pages), localised(QStringLiteral("pages found")));
    }
    return QStringLiteral("%1 %2").arg(QString::number(pages), localised(QStringLiteral("page(s) scanned")));
}

void KstvSEOManager::incNumberDone()
{
    if (!m_host)
        return;
    const FinishAction action = m_host->getActionWhenFinished();
    const std::int64_t pages = getCount();
    if (pages != m_pagesChecked.pages || action != m_pagesChecked.action)
        m_pagesChecked = { action, pages, pagesCheckedText(action, pages) };
    m_host->updateInfoPagesChecked(m_pagesChecked.text);
}

QList<KstvUrl*> KstvSEOManager::getCollection() const
{
    QList<KstvUrl*> pages;
    pages.reserve(getCount());
    // Only pages are ever added.
    forEachInCollection([&pages](KstvDataObject* record) { pages.append(static_cast<KstvUrl*>(record)); });
    return pages;
}

void KstvSEOManager::updateScanningRadarChart()
{
    if (!m_scanningChart)
        return;
    m_scanningChart->showPercentages(SeoShortSummary::liveRadarValues(m_counters, getCount()));
}
