/*
 * Takes one fetched page from its body to its filed results. extractLinks puts the page through
 * the gates of isRead, claims its URL, and then uses the worker's parse or makes one. A meta
 * refresh ends the treatment early. Otherwise the page data is copied to the record, the SEO
 * engine is fed, the canonical is filed and the links are walked, in that order, as later steps
 * read what earlier ones stored. The host holds the state of the scan, and the crawl status on the
 * record shows the last step reached. Treatments that end as read or not read finish in tail,
 * which may drop the body.
 */
#include "crawl/PageProcessor.h"

#include "crawl/CrawlQueries.h"
#include "crawl/LinkPreparer.h"
#include "crawl/PageProcessingHost.h"
#include "crawl/ScanState.h"
#include "crawl/ScopeRules.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "parse/KstvPDFParser.h"
#include "parse/KstvParser.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "seo/SeoEngineService.h"
#include "sites/ScanSettings.h"

namespace {

// Redirect hops and canonicals are stored in this decoded form, with any password kept, and
// canonicals are looked up in it.
QString textOf(const Url& url) { return UrlStrings::decodedURLString(url, UrlStrings::PasswordDisplay::Shown); }

// Encodes the address only when it does not parse as it stands, so one that is already well formed
// is left as written. Empty when even the encoded form does not parse.
std::optional<Url> pageUrlOf(const KstvUrl& page, UrlStrings::Compatibility compatibility)
{
    const QString actual = page.getActualLinkUrl();
    if (std::optional<Url> url = Url::parse(actual))
        return url;
    return Url::parse(UrlStrings::encodedURLString(actual, compatibility));
}

} // namespace

PageProcessor::PageProcessor(PageProcessingHost& host)
    : m_host(host)
    , m_context(std::make_unique<QObject>())
{
}

PageProcessor::~PageProcessor() = default;

QString PageProcessor::stringByDeletingLastPathComponent(const QString& text)
{
    const qsizetype slash = text.lastIndexOf(u'/');
    return slash > 0 ? text.left(slash) : text;
}

QString PageProcessor::baseUrlFor(
    const KstvUrl& page, const std::optional<QString>& baseHref, UrlStrings::Compatibility compatibility)
{
    return LinkPreparer::baseUrlFor(page.getActualLinkUrl(), baseHref, compatibility);
}

void PageProcessor::cancelPendingReload()
{
    // The delayed reload is bound to the context object, so replacing the object drops it. The
    // flag has to be cleared by hand, because the callback that normally clears it will not run,
    // and a flag left set would block every later reload.
    m_context = std::make_unique<QObject>();
    m_reloadPending = false;
}

PageProcessor::Outcome PageProcessor::extractLinks(KstvUrl& page, std::unique_ptr<KstvParser> parser)
{
    // With no parser given, `parsed` stays false and the other overload parses the page itself. A
    // parser from the caller has had no text checks recorded yet, so they run here.
    ParsedPage parsed;
    if (parser) {
        parsed.parsed = true;
        parsed.parser = std::move(parser);
        parsed.runTextChecks(m_host.settings(), page.getIsPDF());
    }
    return extractLinks(page, std::move(parsed));
}

std::optional<PageParseJob> PageProcessor::parseJobFor(const KstvUrl& page, const PageProcessingHost& host)
{
    // Only web pages go to a worker; the rest (PDF documents among them) are parsed on the main
    // thread when they are filed, as are pages that turn out not to be read at all.
    if (page.getIsPDF() || page.getData().isEmpty())
        return std::nullopt;
    // In plain text mode only the starting point is parsed as plain text, though pages of every
    // type are read; XML is parsed as plain text in either mode. makeParser uses the same rule, so
    // a page parses alike on a worker and here.
    const CrawlQueries& queries = host.queries();
    const bool plainText = (queries.isPlainTextMode() && page.isStartingPoint()) || page.isXML();
    if (!page.getIsHTML() && !plainText && !queries.isPlainTextMode())
        return std::nullopt;
    // The job leaves here without settings or link rules. ParsedPage::parse dereferences the
    // settings, so the caller must fill them in before running it.
    PageParseJob job;
    job.data = page.getData();
    job.encoding = queries.getDetectedEncoding();
    job.plainText = plainText;
    // The links are prepared against the page as it is now; filing checks it still is.
    job.pageUrl = page.getActualLinkUrl();
    // Has to agree with the mode extractLinks works out at filing; if they differ, the prepared
    // links are not used and the page is parsed again.
    job.xmlMode = !queries.isPlainTextMode() && page.isXML();
    return job;
}

PageProcessor::Outcome PageProcessor::extractLinks(KstvUrl& page, ParsedPage&& parsed)
{
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("extracting links from %1").arg(page.getActualLinkUrl()));
    page.setcrawlStatus(CrawlStep::TreatmentStarted);
    // Read once for the page, so that the claim, the canonical and the link walk all work with the
    // same lookup options and limits.
    const PageSettings settings = PageSettings::read(m_host);

    if (!isRead(page, settings)) {
        tail(page);
        return Outcome::NotRead;
    }
    // A page reached both under its own URL and through a redirect (or a refresh) of another
    // record is one page: its links are filed once, by whichever record got there first. A
    // recheck reads pages again without filing links.
    if (!m_host.isRecheckingChosen()
        && !m_host.links().lookup().claimPageRead(
            CrawlLookup::keyFor(page.getActualLinkUrl(), page.isInternal(), settings.lookup))) {
        Log::line(2, QStringLiteral("%1 was read already as the page of another record").arg(page.getActualLinkUrl()));
        tail(page);
        return Outcome::NotRead;
    }

    page.setcrawlStatus(CrawlStep::ParsedType);
    // The flag, not the pointer, decides: a worker that parsed the body and got no parser has its
    // result accepted, and the body is not parsed a second time.
    if (!parsed.parsed)
        parsed = makeParser(page);
    // A body that gives no parser stops counting as HTML. This path returns Unparsable below
    // without passing through tail, so the body is dropped here unless runJS is on.
    if (!parsed.parser && !page.getIsPDF()) {
        page.setIsHTML(false);
        if (!settings.runJS)
            page.clearData();
    } else if (Log::enabled(3)) {
        Log::line(3, QStringLiteral("parser inited"));
    }
    KstvParser* parser = parsed.parser.get();
    if (parser && !page.getIsPDF()) {
        // A followed refresh skips tail, as its body is already cleared and the record is done
        // with for now. A refresh that leads nowhere else falls through and is read as an ordinary
        // page.
        if (parser->isMetaRefresh() && followMetaRefresh(page, *parser))
            return Outcome::MetaRefresh;
        page.setHeadContainsNoFollow(parser->getHeadContainsNofollow());
        page.setHeadContainsNoIndex(parser->getHeadContainsNoindex());
    }

    page.setcrawlStatus(CrawlStep::CopyingPageData);
    // Runs before the duplicate title check and the title index below, which both depend on the
    // title stored on the record here.
    if (parser)
        copyPageData(page, parsed);
    const bool feedsSitemap
        = !page.isSonOfXML(m_host.queries().recordRules()) && m_host.scope().shouldBeInSitemapCollection(page);
    if (feedsSitemap)
        feedSitemapAndSeo(page, parser);
    // Tested only after the feed, so that a page without a parser can still reach the SEO engine
    // and get its sitemap change frequency.
    if (!parser)
        return Outcome::Unparsable;

    const ScanState& state = m_host.scanState();
    // A parser from makeParser has not been put in XML mode yet, and this must happen before its
    // links are read.
    const bool xmlMode = !state.plainTextMode && page.isXML();
    if (xmlMode)
        parser->setXMLMode();

    // A parser without content skips the canonical here and the link walk below, but the page
    // still ends as Read.
    if (parser->getLength() <= 0) {
        page.setcrawlStatus(CrawlStep::NoContent);
    } else {
        const QString canonical = parser->getCanonical();
        if (!canonical.isEmpty())
            addCanonical(page, canonical, settings);
        page.setcrawlStatus(CrawlStep::LinksAboutToBeRead);
    }

    // Asked before this page's own title is indexed, so the answer concerns pages treated earlier.
    // A repeated title stops the link walk only: the page data, SEO feed and canonical are already
    // done.
    if (settings.uniqueTitle && m_host.weHaveThisTitleAlready(page)) {
        tail(page);
        return Outcome::Read;
    }
    // Affects the links alone; the title of an error page is still indexed below.
    const bool givesLinks = !page.isErrorPage() || m_host.settings().checkErrorPages;
    // A page without a title is like no other: the lookup takes no empty key, and a refused
    // entry would pause the scan.
    if (settings.uniqueTitle && !page.getLinkPageTitle().isEmpty())
        m_host.addToLookupWithKey(&page, page.getLinkPageTitle());
    if (!m_host.isRecheckingChosen()) {
        page.setcrawlStatus(CrawlStep::LinkWalkConsidered);
        // The collection size is fetched again because the canonical may just have added a record.
        if (settings.withinLimits(page.getDistanceFromHome(), m_host.collectionSize())) {
            page.setcrawlStatus(CrawlStep::LinkWalkRuns);
            if (givesLinks && parser->getLength() > 0) {
                PageLinkWalker walker(m_host, settings);
                const ScopeRules& scope = m_host.scope();
                const UrlStrings::Compatibility mapping = scope.compatibility();
                if (!parsed.links) {
                    walker.walk(page, *parser, scope.pageBase(baseUrlFor(page, parser->getBaseHref(), mapping)));
                } else if (parsed.links->pageUrl == page.getActualLinkUrl() && parsed.links->xmlMode == xmlMode) {
                    walker.walk(page, parsed.links->links);
                } else if (ParsedPage again = makeParser(page); again.parser) {
                    // Prepared for a page that has changed since: its parser has handed its links
                    // out already, so the page is read again and its links prepared here.
                    if (xmlMode)
                        again.parser->setXMLMode();
                    walker.walk(
                        page, *again.parser, scope.pageBase(baseUrlFor(page, again.parser->getBaseHref(), mapping)));
                }
                m_host.seoEngine().linksWereWalked(&page);
            }
            if (Log::enabled(3))
                Log::line(3, QStringLiteral("finished parsing all links on %1").arg(page.getActualLinkUrl()));
        }
    }
    tail(page);
    return Outcome::Read;
}

// Runs the gates in order and sets the crawl status after each one passed, so a refused record
// shows how far it came. Not a pure test: a page caught by the follow lists is marked blacklisted
// on the way.
bool PageProcessor::isRead(KstvUrl& page, const PageSettings& settings)
{
    const std::optional<Url> url = pageUrlOf(page, m_host.scope().compatibility());
    if (!url) {
        Log::line(1, QStringLiteral("badly formed url: %1").arg(page.getLinkUrl()));
        return false;
    }
    page.setcrawlStatus(CrawlStep::UrlValid);
    const QString redirect = page.getRedir();
    if (!redirect.isEmpty()) {
        // The target has a record of its own: its page is treated there.
        const KstvUrl* other = m_host.links().find(redirect, &page, page.isInternal(), settings.lookup);
        if (other && other != &page)
            return false;
    }
    page.setcrawlStatus(CrawlStep::NotRedirectedToKnown);
    ScopeRules& scope = m_host.scope();
    if (!scope.isInternal(*url)) {
        Log::line(3, QStringLiteral("not in our domain"));
        return false;
    }
    page.setcrawlStatus(CrawlStep::WithinDomains);
    Log::line(3, QStringLiteral("internal"));
    const ScanState& state = m_host.scanState();
    if (state.singlePage && m_host.firstRecord() != &page) {
        Log::line(3, QStringLiteral("but we're in single page mode"));
        return false;
    }
    // A URL that climbs above the root ("/../it/") is no address a browser asks for: it removes
    // the dot segments first. It is requested as written, so that the server's answer for it is
    // reported, but its page is not read: a server that removes the segments itself answers with
    // another page of the site, whose relative links would climb one level further, and so on
    // down to the levels limit.
    if (!page.isStartingPoint() && UrlStrings::climbsAboveRoot(*url)) {
        Log::line(2, QStringLiteral("%1 climbs above the root: its page is not read").arg(page.getActualLinkUrl()));
        return false;
    }

    page.setcrawlStatus(CrawlStep::NotSinglePageExcluded);
    const QString link = page.getLinkUrl();
    const QStringList& followBlacklist = scope.settings().followBlacklist;
    const QStringList& followWhitelist = scope.settings().followWhitelist;
    // A match on the URL counts in every content check state, and the starting point is not exempt
    // from it.
    if (scope.isFollowBlacklisted(link))
        page.setIsBlacklisted(true);
    // In state 0 the whitelist is tested on the URL alone. In state 1 the body is searched too,
    // and either match is enough: a page whose URL is not allowed is still read when its body
    // holds a whitelist term. The starting point is exempt from the whitelist, as otherwise a scan
    // could end at its first page.
    if (settings.contentCheckState == 0) {
        if (!followWhitelist.isEmpty() && !scope.followWhitelistAllows(link) && !page.isStartingPoint())
            page.setIsBlacklisted(true);
    } else if (settings.contentCheckState == 1) {
        if (!followBlacklist.isEmpty() && page.dataContainsOneOfTheseTerms(followBlacklist))
            page.setIsBlacklisted(true);
        if (!followWhitelist.isEmpty()) {
            if (page.dataContainsOneOfTheseTerms(followWhitelist) || scope.followWhitelistAllows(link))
                Log::line(2, QStringLiteral("contains whitelist term - ok"));
            else if (!page.isStartingPoint())
                page.setIsBlacklisted(true);
        }
    }
    // The mark is never taken off here, so one set before this call refuses the page as well.
    if (page.isBlacklisted()) {
        Log::line(3, QStringLiteral("is on blacklist / not whitelisted"));
        return false;
    }

    page.setcrawlStatus(CrawlStep::NotBlacklisted);
    // State 0 lets the page pass whatever its nofollow; state 1 refuses it only when it is marked
    // nofollow.
    if (settings.nofollowState != 0 && (settings.nofollowState != 1 || page.isNofollow())) {
        Log::line(3, QStringLiteral("is nofollow and nofollow option is selected"));
        return false;
    }
    page.setcrawlStatus(CrawlStep::NofollowPassed);
    // The type is tested last. Plain text mode accepts any type.
    return page.getIsHTML() || page.getIsPDF() || m_host.queries().isPlainTextMode() || page.isXML();
}

ParsedPage PageProcessor::makeParser(KstvUrl& page)
{
    if (Log::enabled(2))
        Log::line(2, QStringLiteral("initing parser with data from %1").arg(page.getActualLinkUrl()));
    // The job is run at once on this thread, so it only borrows the settings, through a deleter
    // that does nothing. It gets no link rules, so the result has no prepared links and the caller
    // resolves them during the walk.
    PageParseJob job;
    job.data = page.getData();
    job.isPDF = page.getIsPDF();
    job.plainText = (m_host.queries().isPlainTextMode() && page.isStartingPoint()) || page.isXML();
    job.encoding = m_host.queries().getDetectedEncoding();
    // The controller keeps the snapshot alive for the length of this call.
    job.settings = std::shared_ptr<const ScanSettings>(&m_host.settings(), [](const ScanSettings*) {});
    return ParsedPage::parse(job);
}

// Returns false before anything on the record has changed, so the caller can go on reading the
// page. True means the body is gone and the status replaced.
bool PageProcessor::followMetaRefresh(KstvUrl& page, KstvParser& parser)
{
    Log::line(1, QStringLiteral("*** starting url  is a meta refresh"));
    const std::optional<QString> href = parser.getNextHref();
    if (!href)
        return false;
    const QString actual = page.getActualLinkUrl();
    // Resolved against the page's actual URL; a base href is not consulted.
    const std::optional<Url> target
        = ScopeRules::makeNSURLFromStringRelativeToStrUrl(*href, m_host.scope().pageBase(actual));
    // A page that refreshes to itself, as a timed reload does, is read normally instead of being
    // requested over and over.
    if (!target || target->absoluteString() == UrlStrings::encodedURLString(actual, m_host.scope().compatibility()))
        return false;
    // The hop carries the status the page was answered with, so it has to be added before the
    // status is cleared.
    page.addRedirWithStatusReason(
        textOf(*target), page.getFinalStatus(), KstvRedirectHop::MetaRefresh, m_host.queries().recordRules());
    page.setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
    page.clearData();
    // Read after this hop was added: a count of 10 still sends another request, while 11 ends with
    // RecurringMetaRefresh.
    if (page.getRedirectCount() < recurringRedirectHops) {
        Log::line(
            2, QStringLiteral("sending another request for %1 after meta redirection").arg(target->absoluteString()));
        // Through the retry queue, as a refresh found by the fetch itself: the request slot is
        // given back once and the page is counted once, when its new answer arrives.
        m_host.requeueAfterMetaRefresh(&page);
    } else {
        page.setStatus(UrlStatus::of(UrlStatus::Kind::RecurringMetaRefresh));
    }
    return true;
}

void PageProcessor::copyPageData(KstvUrl& page, ParsedPage& parsed)
{
    KstvParser& parser = *parsed.parser;
    if (parser.getLength() <= 0)
        return;
    page.setLinkPageTitle(parser.getTitle());
    // Without a heading list the record keeps the headings it had.
    if (const std::optional<QStringList> headings = parser.getHeadings())
        page.setHeadings(*headings);
    page.setFileSize(parser.getFileSize());
    page.setWordCount(parser.getWordCount());
    page.setMetaData(parser.getMetaData());
    if (parsed.keywordStuffed)
        page.setKeywordStuffed(*parsed.keywordStuffed);
    if (page.isStartingPoint())
        m_host.setDiagnosticTitle(parser.getTitle());
    // A PDF ends here; runTextChecks makes no spelling or grammar result for one either.
    if (page.getIsPDF())
        return;
    if (Log::enabled(3))
        Log::line(3,
            QStringLiteral("setting word count for %1 to %2").arg(page.getActualLinkUrl()).arg(parser.getWordCount()));
    page.setWordCount(parser.getWordCount());
    // A count of 0 is filed like any other. Only a check that was not run leaves the record alone.
    if (parsed.spellingCount) {
        Log::line(3, QStringLiteral("setting spelling count for %1").arg(page.getActualLinkUrl()));
        page.setSpellingCount(*parsed.spellingCount);
        m_host.seoEngine().addWordsForLCurl(parsed.misspelledWords, &page);
    }
    if (parsed.grammar) {
        Log::line(3, QStringLiteral("setting grammar count for %1").arg(page.getActualLinkUrl()));
        page.setGrammarCount(parsed.grammar->issues, parsed.grammar->partial);
    }
}

void PageProcessor::feedSitemapAndSeo(KstvUrl& page, KstvParser* parser)
{
    const ScanState& state = m_host.scanState();
    const ScanSettings& settings = m_host.settings();
    const QString actual = page.getActualLinkUrl();
    SeoEngineService& seo = m_host.seoEngine();
    // A page search hands the SEO engine just the pages that match, or with reverseSearch just
    // those that do not. Any other scan hands over every page that arrives here except those with
    // a PDF extension.
    if (state.actionWhenFinished == FinishAction::PageSearch) {
        const bool isRegex = settings.multipleSearchTerms == 2;
        // A value of 0 searches the page's data, any other the parser's text; a page without a
        // parser is then searched as empty text.
        const std::optional<QStringList> found = settings.searchEntireSource == 0
            ? page.dataContainsOneOfTheseTerms(state.searchTerms, isRegex)
            : ScopeRules::stringContainsOneOfTheseTerms(
                parser ? parser->getTextContent() : QString(), state.searchTerms, isRegex);
        if (settings.reverseSearch) {
            if (!found)
                seo.add(&page);
        } else if (found) {
            page.setSearchTerms(*found);
            seo.add(&page);
        }
    } else {
        const std::optional<Url> url = Url::parse(actual);
        const QString path = url ? url->path() : actual;
        // Only a dot after the last slash starts an extension: "/docs/a.PDF" has its dot at 7 and
        // its slash at 5 and counts, while "/v1.pdf/page" has them at 3 and 7 and does not. Using
        // the path keeps a query such as "?f=a.pdf" out of the test.
        const qsizetype dot = path.lastIndexOf(u'.');
        const bool pdfExtension
            = dot > path.lastIndexOf(u'/') && path.mid(dot + 1).contains(QLatin1String("pdf"), Qt::CaseInsensitive);
        if (!pdfExtension) {
            seo.add(&page);
            if (settings.showPiecharts)
                seo.updateScanningRadarChart();
        }
    }
    if (const std::optional<QVariantMap> rule = m_host.sitemapRuleThatApplies(actual))
        page.setChangeFrequency(rule->value(QStringLiteral("update")).toString());
    else
        page.setChangeFrequency(settings.sitemapChangeFrequency);
}

void PageProcessor::addCanonical(KstvUrl& page, const QString& written, const PageSettings& settings)
{
    const QString actual = page.getActualLinkUrl();
    const ScopeRules::PageBase pageBase = m_host.scope().pageBase(actual);
    QString canonical = written;
    // A bare scheme names no host, so it is replaced by "./" and resolved against the page like a
    // relative address. If the "./" is still there at the end of the result, the text is emptied
    // instead.
    if (canonical == QLatin1String("http://") || canonical == QLatin1String("https://")) {
        canonical = QStringLiteral("./");
        const std::optional<Url> own = ScopeRules::makeNSURLFromStringRelativeToStrUrl(canonical, pageBase);
        if (own && own->absoluteString().endsWith(QLatin1String("./")))
            canonical.clear();
    }
    const std::optional<Url> url = ScopeRules::makeNSURLFromStringRelativeToStrUrl(canonical, pageBase);
    if (!url)
        return;
    const QString decoded = textOf(*url);
    // Stored before the limits are tested, so the page shows its canonical even when no record may
    // be added for it.
    page.setCanonical(decoded);
    if (!settings.withinLimits(page.getDistanceFromHome(), m_host.collectionSize()))
        return;

    ScopeRules& scope = m_host.scope();
    ScanState& state = m_host.scanState();
    bool internal = scope.isInternalHost(*url);
    if (internal && state.scanningHttpsSite && settings.httpIsExternal
        && url->schemeView().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        state.insecureList.append(QVariantMap { { QStringLiteral("type"), 3 }, { QStringLiteral("url"), actual },
            { QStringLiteral("array"), QStringList { url->absoluteString() } } });
        Log::line(0, QStringLiteral("*** adding canonical to insecure list"));
        internal = false;
    }
    ScanLinkStore& store = m_host.links();
    if (store.find(decoded, nullptr, internal, settings.lookup))
        return;

    const QString text = QStringLiteral("canonical");
    KstvUrl* record
        = store.createLinkedRecord(page, { decoded, internal, text, {}, {}, {} }, internal, settings.filing);
    bool settled = PageLinkWalker::settleWithoutRequest(*record, *url, scope, settings.robotsBlacklisting);
    // A sitemap-only scan does not request external canonicals, so the record gets its status
    // here.
    if (!settings.robotsBlacklisting && !internal && settings.sitemapOnly) {
        record->setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        settled = true;
    }
    // Tested last, so this status replaces one set just above.
    if (record->directoryTooHigh()) {
        record->setStatus(UrlStatus::of(UrlStatus::Kind::BadlyFormedUrl));
        settled = true;
    }
    PageLinkWalker::addRecord(m_host, record, settled);
}

void PageProcessor::tail(KstvUrl& page)
{
    m_host.checkDiscSpace();
    // The body may be gone after this, so nothing that reads it can follow tail.
    if (!m_host.queries().shouldCacheData())
        page.clearData();
    if (m_host.isLiveview())
        scheduleLiveViewReload();
    page.clearWTG();
    Log::line(3, QStringLiteral("extract loop done"));
}

void PageProcessor::scheduleLiveViewReload()
{
    // Pages arrive far faster than a table can be redrawn: one reload covers every page that
    // arrived within the interval.
    if (m_reloadPending)
        return;
    // Pages arriving at 0, 0.1 and 0.2 seconds share one reload at about 0.25; a page at 0.3
    // starts a new wait.
    m_reloadPending = true;
    MainQueue::performAfterDelay(
        liveViewInterval,
        [this] {
            // Cleared before the reload, so that a page arriving from then on can schedule the
            // next one.
            m_reloadPending = false;
            m_host.reloadLiveView();
        },
        m_context.get());
}
