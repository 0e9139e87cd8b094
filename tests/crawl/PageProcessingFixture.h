/*
 * Stands in for the controller, the SEO engine and the page parser, so that page processing can
 * run in memory and be inspected afterwards. A test sets the scope and the form, files a page
 * through page(), and hands the host to the code under test, whose callbacks land in public lists
 * and counters. Records are created in linkStore, while collection holds the ones that count as
 * part of the scan. ScriptedParser replaces parsing with a fixed list; its attribute getters
 * describe the link that getNextHref() handed out last, so that call has to come first.
 */
#pragma once

#include "CrawlFixture.h"

#include "crawl/CrawlLookup.h"
#include "crawl/CrawlQueries.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/ScanLinkStore.h"
#include "crawl/ScanState.h"
#include "crawl/ScopeRules.h"
#include "model/KstvScanStore.h"
#include "parse/KstvParser.h"
#include "seo/SeoEngineService.h"
#include "sites/ScanSettings.h"

#include <vector>

/// Counts what page processing hands to the SEO engine.
class RecordingSeoEngine : public SeoEngineService {
public:
    void add(KstvUrl* page) override { added.append(page); }
    void linksWereWalked(KstvUrl* page) override
    {
        walked.append(page);
        // Taken at the moment of the call and kept parallel to walked, so a test can tell whether
        // the links were already filed when the engine was told.
        linksWhenWalked.append(page->outboundLinkCount());
    }
    void clear() override { }
    void addWordsForLCurl(const QSet<QString>&, KstvUrl*) override { }
    void incMixedContent() override { ++mixed; }
    void updateScanningRadarChart() override { }
    void incNumberDone() override { }
    QList<KstvUrl*> getCollection() const override { return added; }
    QString getShortSummary() override { return {}; }
    QList<KstvLinkInstance*> getImageCollection() const override { return {}; }
    std::optional<MisspelledWordDictionary> getMisspelledWordDictionary() const override { return std::nullopt; }
    QHash<QString, QList<KstvUrl*>> getDuplicates() override { return {}; }
    QHash<QString, QList<KstvUrl*>> getDuplicateTitles() override { return {}; }
    QHash<QString, QList<KstvUrl*>> getDuplicateDescriptions() override { return {}; }
    QList<KstvUrl*> added;
    QList<KstvUrl*> walked;
    QList<int> linksWhenWalked;
    int mixed = 0;
};

/// The controller's side of page processing, held in memory: a store, a lookup, a collection and
/// counters of what was asked.
class FakePageHost : public PageProcessingHost {
public:
    FakePageHost()
        : queriesObject(settingsObject, state)
    {
        KstvSettingsForm& form = site.form();
        // High enough not to get in the way of ordinary tests; those about the limit overwrite it
        // with 0 or 1.
        form.setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        // Controls of the scan window that the site's own form does not hold.
        for (const char* box : { "uniqueTitleButton", "checkErrorPages", "reverseSearch" })
            form.addControl(QLatin1String(box), KstvSettingsForm::Kind::Checkbox);
        for (const char* popUp : { "sitemapChangeFrequency", "multipleSearchTerms", "searchEntireSource" })
            form.addControl(QLatin1String(popUp), KstvSettingsForm::Kind::PopUp);
    }

    /// Scope rules over `domains` with the given changes.
    void setScope(const QStringList& domains, const std::function<void(ScopeSettings&)>& change = {})
    {
        ScopeSettings settings;
        settings.domains = domains;
        // The default argument is an empty std::function, and calling that would throw.
        if (change)
            change(settings);
        // The flag is held both in the scan state and in the rules; copying it here keeps the two
        // in agreement after each change of scope.
        state.scanningHttpsSite = settings.scanningHttpsSite;
        scopeRules = ScopeRules(settings);
    }

    /// A page of the collection, fetched, with `body`.
    KstvUrl* page(const QString& url, const QByteArray& body, bool start = false)
    {
        KstvUrl* record = store.createUrl();
        const QString key = record->setLinkUrlTrimQuery(url, false);
        // A URL that yields no key still becomes a record of the collection, but can't be found
        // through the lookup.
        if (!key.isEmpty())
            addToLookupWithKey(record, key);
        record->setIsStartingPoint(start);
        record->setIsHTML(true);
        record->setStatusText(QStringLiteral("200 OK"));
        record->setData(body);
        // Appends directly instead of through add(), so linksLimitField doesn't keep a test's own
        // pages out.
        collection.append(record);
        return record;
    }

    // Compares the URL text exactly and returns the first match in filing order, or null. Where
    // several records share a URL, as repeated "#" entries can, the later ones are reachable only
    // by index.
    KstvUrl* find(const QString& url) const
    {
        for (KstvUrl* record : collection) {
            if (record->getLinkUrl() == url)
                return record;
        }
        return nullptr;
    }
    QStringList urls() const
    {
        QStringList list;
        for (KstvUrl* record : collection)
            list.append(record->getLinkUrl());
        return list;
    }

    // PageProcessingHost.
    ScanState& scanState() override { return state; }
    bool isRecheckingChosen() const override { return false; }
    ScopeRules& scope() override { return scopeRules; }
    /// The site's form and the defaults as they are at the moment of asking: a test changes them
    /// between pages.
    const ScanSettings& settings() const override
    {
        // Each call replaces the snapshot. A reference returned earlier stays valid only while
        // something else shares ownership of the old object, so don't keep one across another call
        // to settings() or queries().
        settingsObject = std::make_shared<const ScanSettings>(site.currentSettings(defaultsObject));
        return *settingsObject;
    }
    const CrawlQueries& queries() const override
    {
        // Called for its side effect: it renews settingsObject, the pointer that queriesObject was
        // constructed with.
        settings();
        return queriesObject;
    }
    SeoEngineService& seoEngine() override { return seo; }
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString&) const override { return rule; }
    std::int64_t collectionSize() const override { return collection.size(); }
    // value(0) gives null for an empty collection, where at(0) would assert.
    KstvUrl* firstRecord() const override { return collection.value(0); }
    CrawlLookup::Options lookupOptions() const override { return {}; }
    ScanLinkStore& links() override { return linkStore; }
    bool weHaveThisTitleAlready(const KstvUrl& page) const override
    {
        // Titles are looked up in the same table as URL keys. The empty check comes first so that
        // untitled pages don't count as duplicates of each other.
        return !page.getLinkPageTitle().isEmpty() && lookup.lcurlForUrl(page.getLinkPageTitle());
    }
    // The scan pauses when the lookup refuses an entry: count the refusals.
    void addToLookupWithKey(KstvUrl* record, const QString& key) override
    {
        if (!lookup.addToLookupWithKey(record, key))
            ++lookupRefusals;
    }
    void add(KstvUrl* record) override
    {
        // With a limit of 2, a start page and one link fill the collection: 2 < 2 is false, so the
        // next record is dropped without notice. The comparison is unsigned, so a negative limit
        // would wrap to a huge one and drop nothing.
        if (quint64(collection.size()) < quint64(site.form().integerValue(QStringLiteral("linksLimitField"))))
            collection.append(record);
    }
    void incNumberDone(KstvUrl* record) override { done.append(record); }
    bool isLinkHttpOnHttpsSite(const QString& link, const QString& page) override
    {
        return ScopeRules::isLinkHttpOnHttpsSite(link, page);
    }
    // Only notes the page; nothing is fetched again, so a test sees the record just as processing
    // left it.
    void requeueAfterMetaRefresh(KstvUrl* page) override { requeued.append(page); }
    void setDiagnosticTitle(const QString& title) override { diagnosticTitle = title; }
    void checkDiscSpace() override { ++discChecks; }
    bool isLiveview() const override { return liveView; }
    void reloadLiveView() override { ++reloads; }

    FakeCrawlSite site;
    Defaults defaultsObject;
    // Mutable because the const settings() replaces it, and never null, even before the first
    // call.
    mutable std::shared_ptr<const ScanSettings> settingsObject = std::make_shared<const ScanSettings>();
    ScanState state;
    // Has to stay below settingsObject and state: members are constructed in declaration order,
    // and both are passed to its constructor.
    CrawlQueries queriesObject;
    ScopeRules scopeRules;
    RecordingSeoEngine seo;
    ScanLinkStore linkStore;
    // This reference and the next are bound to parts of linkStore, which therefore has to be
    // declared before them.
    KstvScanStore& store = linkStore.records();
    CrawlLookup& lookup = linkStore.lookup();
    QList<KstvUrl*> collection;
    QList<KstvUrl*> done;
    QList<KstvUrl*> requeued;
    std::optional<QVariantMap> rule;
    QString diagnosticTitle;
    int discChecks = 0;
    bool liveView = false;
    int reloads = 0;
    int lookupRefusals = 0;
};

/// A parser that hands out a fixed list of links, as the page parser would.
class ScriptedParser : public KstvParser {
public:
    struct Link {
        // Not explicit, so tests can write a link as { url, text }; target and hreflang stay empty
        // unless assigned afterwards.
        Link(QString h, QString t = {}, QString r = {})
            : href(std::move(h))
            , text(std::move(t))
            , rel(std::move(r))
        {
        }
        QString href;
        QString text;
        QString rel;
        QString target;
        QString hreflang;
    };
    // The base class gets a placeholder document; the links come from the list alone.
    explicit ScriptedParser(std::vector<Link> links)
        : KstvParser(QByteArray("<html></html>"))
        , m_links(std::move(links))
    {
    }
    std::optional<QString> getNextHref() override
    {
        if (m_next >= m_links.size())
            return std::nullopt;
        // Moves on before returning, so the getters then read the link just handed out. At the end
        // of the list m_next stays put and they keep describing the last link.
        return m_links[m_next++].href;
    }
    QString getLinkText() override { return current().text; }
    QString getRel() override { return current().rel; }
    QString getTargetAttr() override { return current().target; }
    QString getHreflang() override { return current().hreflang; }

private:
    // Requires that getNextHref() has returned a link: after the first one m_next is 1 and index 0
    // is read, but at 0 the unsigned subtraction would wrap far out of range.
    const Link& current() const { return m_links[m_next - 1]; }
    std::vector<Link> m_links;
    std::size_t m_next = 0;
};
