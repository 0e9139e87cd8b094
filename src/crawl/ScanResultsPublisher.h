#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class KstvLinkInstance;
class KstvUrl;
class QObject;
class ScanObserver;
class ScanSession;
class SeoEngineService;
class SeoViewService;
class SitemapViewService;
class SpellingViewService;

/// Hands a scan's results to the views: the result lists, the SEO, sitemap and spelling views,
/// the count fields and the info line. It reads the current session each time, so it always
/// shows the scan the controller holds now. Main thread only.
class ScanResultsPublisher final {
public:
    struct Views {
        ScanObserver* observer = nullptr;
        SeoEngineService* seoEngine = nullptr;
        SeoViewService* seoView = nullptr;
        SpellingViewService* spelling = nullptr;
        SitemapViewService* sitemap = nullptr;
    };

    /// Every member of `views` is required. Redraws are queued on the main loop, tied to
    /// `context`: none is made once it is gone.
    ScanResultsPublisher(const Views& views, std::function<ScanSession&()> session, QObject* context);

    void setObserver(ScanObserver& observer) { m_observer = &observer; }

    /// Gives the finished (or paused and shown) scan's pages to the result, SEO, sitemap and
    /// spelling views.
    void populateDataSources();
    /// An image list made elsewhere (loaded scan data): the SEO view shows it and its counts.
    void weHaveAnImagesArray(const QList<KstvLinkInstance*>& images);
    /// The SEO page collection: the scan's internal pages, one per actual URL.
    QList<KstvUrl*> getInternalPagesCollection() const;
    /// The count fields and the sitemap (or page-search) info line from the counters.
    void updateV7CountFields();
    /// Redraws the view in front, from the main loop.
    void reloadData();
    /// Redraws every result view, from the main loop.
    void reloadAllData();

private:
    ScanObserver* m_observer;
    SeoEngineService& m_seoEngine;
    SeoViewService& m_seoView;
    SpellingViewService& m_spelling;
    SitemapViewService& m_sitemap;
    std::function<ScanSession&()> m_session;
    QPointer<QObject> m_context;
};
