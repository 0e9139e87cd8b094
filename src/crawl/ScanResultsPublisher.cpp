/*
 * Passes the results gathered by the SEO engine to the observer and to the SEO, sitemap and
 * spelling views. Populating fetches the page collection once and gives that same list to the
 * three views, while settings and counters come from whichever session the callback returns at
 * that moment. Count and info texts go to the observer directly, whereas redraws are queued on the
 * main loop.
 */
#include "crawl/ScanResultsPublisher.h"

#include "crawl/ProgressCounters.h"
#include "crawl/ScanObserver.h"
#include "crawl/ScanSession.h"
#include "platform/MainQueue.h"
#include "seo/SeoEngineService.h"
#include "services/SeoViewService.h"
#include "services/SitemapViewService.h"
#include "services/SpellingViewService.h"
#include "sites/ScanSettings.h"

ScanResultsPublisher::ScanResultsPublisher(const Views& views, std::function<ScanSession&()> session, QObject* context)
    : m_observer(views.observer)
    , m_seoEngine(*views.seoEngine)
    , m_seoView(*views.seoView)
    , m_spelling(*views.spelling)
    , m_sitemap(*views.sitemap)
    , m_session(std::move(session))
    , m_context(context)
{
}

void ScanResultsPublisher::populateDataSources()
{
    m_observer->populateResultViews();
    const QList<KstvUrl*> pages = m_seoEngine.getCollection();
    m_sitemap.setCollection(pages);
    m_sitemap.reloadAllData();
    m_seoView.clear();
    m_seoView.setCollection(pages);
    m_seoView.setShortSummary(m_seoEngine.getShortSummary());
    m_seoView.updateStatusFields();
    if (m_session().settings().imagesOn)
        m_seoView.setImagesCollection(m_seoEngine.getImageCollection());
    m_spelling.clear();
    m_spelling.setCollection(pages);
    // The engine may have no dictionary; the view then gets an empty one.
    m_spelling.setMisspelledWordDictionary(
        m_seoEngine.getMisspelledWordDictionary().value_or(MisspelledWordDictionary()));
}

void ScanResultsPublisher::weHaveAnImagesArray(const QList<KstvLinkInstance*>& images)
{
    m_seoView.setImagesCollection(images);
    m_seoView.updateStatusFields();
}

QList<KstvUrl*> ScanResultsPublisher::getInternalPagesCollection() const { return m_seoEngine.getCollection(); }

void ScanResultsPublisher::updateV7CountFields()
{
    ScanSession& session = m_session();
    session.progress().updateCountFields(session.recordCount());
    const ScanSettings& settings = session.settings();
    // A page search describes its search terms in place of the sitemap exclusions, and its line
    // has no info button.
    if (session.state().actionWhenFinished == FinishAction::PageSearch) {
        m_observer->setSitemapInfo(
            ProgressCounters::pageSearchInfoText(settings.reverseSearch, settings.multipleSearchTerms,
                session.state().searchTerms, settings.filterSitemapByTerm),
            false);
        return;
    }
    const int canonical = m_sitemap.getExcludedFromSitemapBecauseCanonical();
    const int noIndex = m_sitemap.getExcludedFromSitemapBecauseNoIndex();
    // One count above zero is enough for the button: 0 canonical and 3 noindex pages show it, 0
    // and 0 hide it.
    m_observer->setSitemapInfo(ProgressCounters::sitemapInfoText(canonical, noIndex), canonical > 0 || noIndex > 0);
}

void ScanResultsPublisher::reloadData()
{
    // The pointer is copied into the queued call, so the redraw goes to the observer set at this
    // moment, which must still exist when the call runs.
    ScanObserver* observer = m_observer;
    MainQueue::performLater([observer] { observer->reloadFrontView(); }, m_context.data());
}

void ScanResultsPublisher::reloadAllData()
{
    ScanObserver* observer = m_observer;
    MainQueue::performLater([observer] { observer->reloadAllViews(); }, m_context.data());
}
