/*
 * Takes a site's starting URL as far as the first request of its scan. On the main thread, start()
 * parses the URL, makes the starting record, derives the folder and domain rules and builds the
 * scope. A web scan then fetches robots.txt and the starting page on a pool thread, while a local
 * one has already read its file; either result is queued back to finish(). That second half
 * completes the settings from what the page shows and sends the request. The session is kept as a
 * pointer between the halves, and a generation number ties each result to its start.
 */
#include "crawl/ScanStarter.h"

#include "crawl/CrawlHooks.h"
#include "crawl/CrawlSite.h"
#include "crawl/RobotsRules.h"
#include "crawl/RobotsTxtReader.h"
#include "crawl/ScanObserver.h"
#include "crawl/ScanUi.h"
#include "crawl/ScopeRules.h"
#include "crawl/StartingUrl.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "parse/TextDecoder.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Percent.h"
#include "platform/UrlRequest.h"
#include "sites/ScanSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The last path component as a path-aware splitter sees it: a final "/" does not make an empty one.
QString lastPathComponent(const QString& path)
{
    // "/blog/" gives "blog", while "/" gives an empty string, since the loop never removes the
    // last character.
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(u'/'))
        view.chop(1);
    const qsizetype slash = view.lastIndexOf(u'/');
    return view.mid(slash + 1).toString();
}

// Index just past the host (and port) in the URL text; 7 when the URL has no host.
qsizetype indexPastHost(const QString& urlString, const Url& url)
{
    const QString host = url.host();
    // For a file URL with an empty host, position 7 is the slash that opens the path.
    if (host.isEmpty())
        return 7;
    const qsizetype at = urlString.indexOf(host);
    if (at < 0)
        return 7;
    qsizetype end = at + host.size();
    // The port adds its digits and the colon: a host of 11 characters found at 7 ends at 18, and
    // port 8080 moves the end to 23.
    if (const std::optional<int> port = url.port())
        end += QString::number(*port).size() + 1;
    return end;
}

// Host "shop", port 8080 and folder "/docs" give "!shop:8080/docs". Port 0 counts as no port, and
// without a host the rule is "!" and the folder alone.
QString folderRuleFor(const Url& url, const QString& folder)
{
    const QString host = url.host();
    if (host.isEmpty())
        return u'!' + folder;
    const std::optional<int> port = url.port();
    if (!port || *port == 0)
        return u'!' + host + folder;
    return QStringLiteral("!%1:%2%3").arg(host).arg(*port).arg(folder);
}

} // namespace

ScanStarter::ScanStarter(ZozoRidazavHub& hub)
    : m_hub(hub)
{
}

// Tells whether the end of the URL may be either a page or a folder, as in "/docs". A dot in the
// last component, a final slash, WordPress URLs or a single-page scan settle the matter without a
// question. `lastComponent` may be null and is written only when the answer is true.
bool ScanStarter::isAmbiguous(
    const QString& urlString, const Url& url, bool wordpressUrls, bool singlePage, QString* lastComponent)
{
    const qsizetype m = indexPastHost(urlString, url);
    // Fewer than two characters after the host is nothing or a lone slash, so there is no name to
    // ask about.
    if (urlString.size() - m < 2)
        return false;
    QString p = urlString.mid(m);
    const QString last = lastPathComponent(p);
    if (last.contains(u'.') && p == u'/' + last)
        return false;
    // Without its query, "/docs/a.html?x=1" ends in "a.html", whose dot marks it as a page.
    const qsizetype query = p.indexOf(u'?');
    if (query >= 0)
        p.truncate(query);
    const QString component = lastPathComponent(p);
    if (component.contains(u'.'))
        return false;
    Log::line(3,
        QStringLiteral(
            "we have something after the domain which isn't just a filename, and doesn't have a file extension"));
    if (p.endsWith(u'/') || wordpressUrls || singlePage)
        return false;
    if (lastComponent)
        *lastComponent = component;
    return true;
}

// Derives the folder a crawl is limited to. An empty `folderRule` means no limit; a file directly
// under the host still sets `startingDir`, but makes no rule.
ScanStarter::FolderScope ScanStarter::folderScope(const QString& urlString, const Url& url, bool wordpressUrls)
{
    FolderScope scope;
    const qsizetype m = indexPastHost(urlString, url);
    if (urlString.size() - m < 2)
        return scope;
    QString p = urlString.mid(m);
    const QString last = lastPathComponent(p);
    if (last.contains(u'.') && p == u'/' + last) {
        scope.startingDir = urlString.left(urlString.lastIndexOf(u'/'));
        return scope;
    }
    const qsizetype query = p.indexOf(u'?');
    if (query >= 0)
        p.truncate(query);
    const QString component = lastPathComponent(p);
    // The file name goes and its folder stays: "/docs/a.html" becomes "/docs/".
    if (component.contains(u'.'))
        p.truncate(p.indexOf(component));
    // With WordPress URLs the last component is taken for a page, so its parent is the folder:
    // "/blog/post/" becomes "/blog/". A lone component such as "/post" has no parent folder and
    // leaves nothing.
    if (wordpressUrls) {
        const QString lastOfP = lastPathComponent(p);
        const qsizetype at = lastOfP.isEmpty() ? -1 : p.indexOf(lastOfP);
        if (at <= 1) {
            p.clear();
        } else {
            while (p.size() > 1 && p.endsWith(u'/'))
                p.chop(1);
            p.truncate(p.lastIndexOf(u'/') + 1);
        }
    }
    // "/docs/" becomes "/docs", and a lone "/" becomes empty, which sets no limit.
    if (p.endsWith(u'/'))
        p.chop(1);
    if (p.isEmpty())
        return scope;
    const QString folder = Percent::decode(p).value_or(p);
    Log::line(1, QStringLiteral("limiting crawl to directory: %1").arg(folder));
    Log::line(3, QStringLiteral("startingurl host is %1, dir is %2").arg(url.host(), folder));
    scope.folderRule = folderRuleFor(url, folder);
    scope.limitText = folder;
    // Cut by the length of the undecoded `p`, because `urlString` is undecoded too: "/my%20docs"
    // takes 10 characters here but only 8 in `folder`.
    scope.startingDir = urlString.left(m + p.size());
    return scope;
}

// Lists what counts as the scan's own site: host entries for a web URL, a folder prefix for a file
// URL without a host, and nothing for other URLs.
QStringList ScanStarter::domainsFor(const Url& url, bool ignoreSubdomain)
{
    const QString host = url.host();
    if (!host.isEmpty()) {
        const QString entry = ScopeRules::domainEntryFor(url);
        QStringList domains { entry };
        if (ignoreSubdomain && host.startsWith(QLatin1String("www.")) && host.size() > 4)
            domains.append(entry.mid(4));
        return domains;
    }
    const QString& text = url.absoluteString();
    if (text.startsWith(QLatin1String("file:"))) {
        // The folder with its final "/": a bare prefix would also take in "/site2" for "/site".
        return { text.left(text.lastIndexOf(u'/') + 1) };
    }
    return {};
}

// Looks for the encoding in three places and keeps the first answer: the byte-order mark, then the
// Content-Type header, then the page's own declaration.
ScanStarter::PageFacts ScanStarter::examineStartingPage(const QByteArray& bytes, const QByteArray& contentType)
{
    PageFacts facts;
    facts.encoding = TextDecoder::encodingOfByteOrderMark(bytes);
    if (facts.encoding == TextEncodings::None)
        facts.encoding = TextDecoder::encodingOfContentType(contentType);
    if (facts.encoding == TextEncodings::None)
        facts.encoding = TextDecoder::encodingDeclaredByPage(bytes);
    // UTF-8 is assumed only for reading the text here; `facts.encoding` stays None when nothing
    // was found. Bytes that do not decode are read as Latin-1, which has a character for each
    // byte, so the search below still has text to work on.
    const TextEncoding decodeAs = facts.encoding == TextEncodings::None ? TextEncodings::Utf8 : facts.encoding;
    const QString text = TextCodec::decode(bytes, decodeAs).value_or(QString::fromLatin1(bytes));
    // A generator meta naming the hosted site builder, attributes in either order.
    static const QRegularExpression generator(
        QStringLiteral("<meta[^>]*(?:name\\s*=\\s*[\"']generator[\"'][^>]*content\\s*=\\s*[\"'](Wix[^\"']*)"
                       "|content\\s*=\\s*[\"'](Wix[^\"']*)[\"'][^>]*name\\s*=\\s*[\"']generator[\"'])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = generator.match(text);
    if (match.hasMatch()) {
        facts.siteBuilder = true;
        // Only one alternative of the pattern can match, so one capture is empty and joining them
        // gives the name in either attribute order.
        Log::line(3, QStringLiteral("we have a Wix generator: %1").arg(match.captured(1) + match.captured(2)));
    }
    return facts;
}

// Reads the file behind `url` into `bytes`. A folder stands for its default file, and `url` is
// then changed to name that file. On failure the start has already been reported and failed, so
// the caller only has to return. It uses m_session, which start() must have set.
bool ScanStarter::readLocalFile(Url& url, QByteArray& bytes)
{
    QString path = Percent::decode(url.path()).value_or(url.path());
    if (QFileInfo(path).isDir()) {
        const QString name = m_session->settings().defaultLocalFileName.trimmed();
        if (!path.endsWith(u'/'))
            path += u'/';
        path += name;
        QString text = url.absoluteString();
        if (!text.endsWith(u'/'))
            text += u'/';
        // The file name is percent-encoded for the URL only; `path` keeps it as typed, since that
        // is what opens the file.
        if (std::optional<Url> withFile = Url::parse(text + Percent::encode(name, Percent::pathAllowed())))
            url = *withFile;
    }
    QFile file(path);
    // A device or a pipe may never end, or block the open itself: only regular files are read,
    // and no more of them than any page body.
    const QFileInfo info(path);
    const bool regular = info.isFile();
    if (!regular || !file.open(QIODevice::ReadOnly)) {
        const QString reason = regular || !info.exists() ? file.errorString() : QStringLiteral("Not a regular file");
        Log::line(1, QStringLiteral("Error opening file - %1").arg(reason));
        const QString description = QStringLiteral("%1 %2").arg(
            localised(
                QStringLiteral("Tarvelin encountered the following error when trying to open the selected file:")),
            reason);
        // An unattended run has nobody to close a dialog, so it logs the text instead; failStart()
        // gets it in both cases.
        if (m_hub.isUnattended())
            Log::line(0, description);
        else
            m_hub.ui().showErrorOpeningFile(description);
        m_hub.failStart(description);
        return false;
    }
    // The read stops at the limit, so a longer file is not at its end afterwards.
    bytes = file.read(UrlRequest::defaultMaximumBodyBytes);
    if (!file.atEnd())
        Log::line(0, QStringLiteral("%1 is longer than %2 bytes: only its start is read").arg(path).arg(bytes.size()));
    return true;
}

// Runs the main-thread half of a start. `session` must outlive the call, because finish() works on
// it later through the stored pointer.
void ScanStarter::start(ScanSession& session)
{
    // Raised before the first early return, so a result still on its way from an earlier start is
    // dropped even when this start goes no further.
    ++m_generation;
    m_session = &session;
    ZozoRidazavHub& hub = m_hub;
    ScanState& state = session.state();
    const ScanSettings& settings = session.settings();

    // The starting URL.
    const QString stored = hub.site().startingUrl();
    // A null URL only beeps, whereas a blank one is noted in the state and ends the start
    // silently.
    if (stored.isNull()) {
        hub.ui().beep();
        return;
    }
    QString text = stored.trimmed();
    state.urlField = text;
    if (text.isEmpty())
        return;
    text = StartingUrl::normalise(text);
    state.scanningHttpsSite = text.startsWith(QLatin1String("https://"));
    state.httpLinkFoundOnHttpsSite = false;
    state.urlField = text;
    state.plainTextMode = false;

    std::optional<Url> url = StartingUrl::parse(text, UrlStrings::compatibilityFor(settings.compatibilityMapping));
    if (!url) {
        Log::line(0, QStringLiteral("no url"));
        const QString message = QStringLiteral("%1\n%2").arg(
            localised(QStringLiteral("Tarvelin can not make a valid url from:\n")), text);
        if (!hub.isUnattended())
            hub.ui().showUnsupportedUrl(text);
        hub.failStart(message);
        return;
    }
    // From here the text is the parsed URL's own form. The folder steps search it for the host of
    // that URL, so the two have to agree.
    if (url->absoluteString() != text) {
        Log::line(2, QStringLiteral("Have translated unicode to: %1").arg(url->absoluteString()));
        text = url->absoluteString();
        state.urlField = text;
    }

    const bool local = url->schemeView().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    QByteArray localBytes;
    if (local) {
        if (!readLocalFile(*url, localBytes))
            return;
        // The default file name may have been added to the URL, so the text and the field are
        // taken from it again.
        text = url->absoluteString();
        state.urlField = text;
        // A file with at most two "<" characters counts as plain text, one with three as a page.
        // Plain text mode skips the folder step below.
        if (localBytes.count('<') <= 2) {
            Log::line(2, QStringLiteral("Setting plain text mode"));
            state.plainTextMode = true;
        }
    } else {
        Log::line(3, QStringLiteral("Starting url is not a plain text file"));
    }

    // Rules.
    QStringList followBlacklist = hub.site().followBlacklist();
    const QStringList checkBlacklist = hub.site().checkBlacklist();
    const QStringList followWhitelist = ScopeRules::trimEachItemInArray(hub.site().followWhitelist());
    hub.observer().updateInfoLinksChecked(ProgressCounters::linksCheckedText(0, 0));

    // The starting record.
    KstvUrl* start = session.links().createRecord();
    const QString startKey
        = start->setLinkUrlTrimQuery(UrlStrings::decodedURLString(text, UrlStrings::PasswordDisplay::Shown),
            settings.trimQuery, session.queries().recordRules());
    // Indexed so that a link back to the start finds this record rather than making a second one.
    // An empty key is not indexed.
    if (!startKey.isEmpty())
        hub.addToLookupWithKey(start, startKey);
    start->setIsStartingPoint(true);
    start->setDistanceFromHome(0);
    Log::line(3, QStringLiteral("Go - adding startingUrl  %1").arg(start->getLinkUrl()));
    // finish() takes its first record from index 0, so nothing may be added to the list before
    // this one.
    session.add(start);
    Log::line(3, QStringLiteral("Go - we now have %1 url").arg(session.recordCount()));
    hub.publisher().reloadData();
    state.scanningXMLFile = start->isXML();
    state.startingDir.reset();

    // The starting folder.
    FolderScope folder;
    if (!state.plainTextMode) {
        QString lastComponent;
        const bool singlePage = settings.singlePage;
        if (isAmbiguous(text, *url, settings.wordpressUrls, singlePage, &lastComponent)) {
            // This answer stands when nobody can be asked: it affects this scan alone and stores
            // nothing with the site.
            ScanUi::AmbiguousStartAnswer answer = ScanUi::AmbiguousStartAnswer::PageForThisScan;
            if (hub.isUnattended())
                Log::line(0,
                    QStringLiteral("ambiguous starting url '%1': treated as a page for this scan").arg(lastComponent));
            else
                answer = hub.ui().askAmbiguousStartingUrl(lastComponent);
            switch (answer) {
            case ScanUi::AmbiguousStartAnswer::IsPage:
                // Kept by the site for later scans; this one takes the answer through its state.
                hub.site().setStartIsPage();
                state.treatStartAsPage = true;
                break;
            case ScanUi::AmbiguousStartAnswer::PageForThisScan:
                state.treatStartAsPage = true;
                break;
            case ScanUi::AmbiguousStartAnswer::IsDirectory:
                // The final slash marks the URL as a folder. It is stored with the site, so
                // "/docs/" raises no question at the next start.
                if (std::optional<Url> directory = Url::parse(text + u'/')) {
                    state.urlField = text + u'/';
                    hub.site().setStartingUrl(*state.urlField);
                    url = directory;
                }
                break;
            }
        }
        // `text` does not have the slash added above, but "/docs" and "/docs/" give the same
        // folder. The WordPress rule is asked of the queries, which are built on the state too, so
        // the answer has to be stored there first.
        folder = folderScope(text, *url, session.queries().wordpressUrls());
        if (!folder.folderRule.isEmpty()) {
            // Added to this scan's copy of the list, so the site's own blacklist does not gain the
            // rule.
            followBlacklist.append(folder.folderRule);
            // A single-page scan keeps the folder rule but does not announce a limit.
            if (!singlePage)
                hub.observer().setLimitCrawl(folder.limitText);
        }
        state.startingDir = folder.startingDir;
        if (folder.startingDir)
            session.diagnostic().setBase(*folder.startingDir);
    }

    // Domains and mode.
    hub.observer().setSinglePageMode(settings.singlePage);
    const QStringList domains = domainsFor(*url, settings.ignoreSubdomain);

    ScopeSettings scope;
    scope.takeSwitches(settings);
    scope.domains = domains;
    scope.checkBlacklist = ScopeSettings::compileTerms(checkBlacklist);
    scope.followBlacklist = ScopeSettings::compileTerms(followBlacklist);
    scope.followWhitelist = ScopeSettings::compileTerms(followWhitelist);
    scope.ignoreList = ScopeSettings::compileTerms(hub.site().ignoreList());
    scope.soft404Terms = ScopeSettings::compileTerms(settings.soft404Terms);
    Log::line(2, QStringLiteral("%1 items in soft404array").arg(scope.soft404Terms.size()));
    scope.scanningHttpsSite = state.scanningHttpsSite;
    scope.localScan = local;
    if (local && !domains.isEmpty())
        scope.localRoot = domains.first();
    scope.actionWhenFinished = state.actionWhenFinished;
    scope.plainTextMode = state.plainTextMode;
    // Either switch is enough to have robots.txt read, but a local scan never reads one.
    const bool wantsRobots = !local && (settings.sitemapObservesRobotsTxt || scope.robotsBlacklisting);
    // Empty for now. The scope and the robots reader share this one object, so the rules finish()
    // adds to it reach both.
    if (wantsRobots)
        scope.robots = std::make_shared<RobotsRuleSet>();
    session.scope() = ScopeRules(scope);

    // robots.txt and the starting page, off the main thread.

    FetchRequest base;
    // Rounded up and never below one second: 2.3 becomes 3, and 0 becomes 1.
    base.timeoutSeconds = std::max(1, int(std::ceil(settings.timeoutSeconds)));
    base.userAgent = settings.userAgent;
    // Both reads are of the site itself (and, later, of origins it reaches that count as the
    // site's), so its own headers go with them as with every other request of the site.
    for (const auto& [name, value] : settings.customHeaders) {
        // A row without a name cannot form a header and is left out; an empty value is kept.
        if (!name.isEmpty())
            base.headers.append({ name.toUtf8(), value.toUtf8() });
    }
    base.handleCookies = settings.handleCookies ? HandleCookies::Yes : HandleCookies::No;
    base.certificateCheck
        = settings.trustInvalidCertificate ? CertificateCheck::TrustInvalid : CertificateCheck::Verify;
    base.followRedirects = FollowRedirects::Yes;
    // The robots.txt reads and the page request all start from `base`, so each body may have up to
    // 10,485,760 bytes.
    base.maxBodyBytes = 10 * 1024 * 1024;
    // Every other origin the scan reaches has its file read with the same settings.
    if (wantsRobots)
        session.setRobotsReader(std::make_unique<RobotsTxtReader>(scope.robots, hub.fetchFunction(), base));

    // Must come before the result is queued, because finish() moves on to Running and the
    // run-state rules allow that from Starting but not from Idle.
    hub.setRunState(ScanRunState::Starting);
    const quint64 generation = m_generation;
    const Url startUrl = *url;
    if (local) {
        Fetched fetched;
        fetched.page = localBytes;
        // Queued although the bytes are at hand, so that start() returns before the scan runs, as
        // it does for a web scan. The robots list and the content type stay empty.
        MainQueue::performLater([this, generation, fetched] { finish(generation, fetched); }, hub.context());
        return;
    }
    auto fetch = hub.fetchFunction();
    const QString pageUrl = UrlStrings::encodedURLString(
        startUrl.absoluteString(), UrlStrings::compatibilityFor(session.settings().compatibilityMapping));
    // The weak reference is made here, on the main thread: by the time the fetches end the
    // controller (and this starter with it) may be gone, and only the main thread may find out.
    const QPointer<QObject> context(hub.context());
    // The worker uses only its captured copies. `this` is carried along but not touched until the
    // main thread has found `context` still alive.
    QThreadPool::globalInstance()->start([this, generation, startUrl, fetch, base, wantsRobots, pageUrl, context] {
        Fetched fetched;
        if (wantsRobots)
            fetched.robots.push_back({ startUrl, RobotsTxtReader::fetchText(fetch, base, startUrl) });
        FetchRequest request = base;
        request.url = pageUrl;
        const Result<FetchResponse> response = fetch(request);
        // After a failed fetch `page` stays unset; finish() then skips the examination and still
        // goes on to the first request.
        if (response.ok()) {
            fetched.page = response.value().body;
            fetched.pageContentType = response.value().header("Content-Type");
            // A start that redirects (to https, to "www.", to another port) is crawled where it
            // settles: that origin's own file decides there.
            const std::optional<Url> settled = Url::parse(response.value().finalUrl);
            // The robots.txt URLs are compared, not the page URLs, so a redirect from "/" to
            // "/home" on the same origin causes no second read.
            if (wantsRobots && settled && RobotsRules::robotsUrlFor(*settled) != RobotsRules::robotsUrlFor(startUrl))
                fetched.robots.push_back({ *settled, RobotsTxtReader::fetchText(fetch, base, *settled) });
        }
        MainQueue::performLater([this, generation, fetched, context] {
            if (context)
                finish(generation, fetched);
        });
    });
}

// Runs the second half of a start on the main thread, once the page and the robots files have been
// read or have failed.
void ScanStarter::finish(quint64 generation, const Fetched& fetched)
{
    // Checked before m_session is used, since after a newer start that pointer belongs to the
    // newer scan.
    if (generation != m_generation)
        return;
    ZozoRidazavHub& hub = m_hub;
    ScanSession& session = *m_session;
    ScanState& state = session.state();
    // What the start found out completes the scan's settings before its first request.
    ScanSettings settings = session.settings();

    if (const std::shared_ptr<RobotsRuleSet>& robots = session.scope().settings().robots) {
        for (const RobotsFile& file : fetched.robots)
            robots->add(RobotsRules::parse(file.text.value_or(QString()), file.origin));
    }

    // Running state and counters.
    session.progress().reset();
    state.nextUrlToCrawl = 0;
    hub.setRunState(ScanRunState::Running);
    session.progress().updateCountFields(session.recordCount());

    // The starting page.
    state.detectedEncoding = TextEncodings::None;
    settings.siteBuilder = false;
    if (fetched.page) {
        const PageFacts facts = examineStartingPage(*fetched.page, fetched.pageContentType);
        settings.siteBuilder = facts.siteBuilder;
        // A page that reads as UTF-8 keeps no detected encoding; UTF-8 is what is assumed then.
        // Nor does a UTF-16 page: each such page says so with its own byte-order mark, and the
        // site's other pages are not read as UTF-16 without one.
        const bool utf16 = facts.encoding == TextEncodings::Utf16LE || facts.encoding == TextEncodings::Utf16BE;
        // A page declared as Latin-1 but holding only ASCII also decodes as UTF-8, so its declared
        // encoding is not kept.
        if (facts.encoding != TextEncodings::None && !utf16 && !TextCodec::decode(*fetched.page, TextEncodings::Utf8))
            state.detectedEncoding = facts.encoding;
    }
    if (state.detectedEncoding != TextEncodings::None)
        Log::line(2, QStringLiteral("encoding detected as %1").arg(qulonglong(state.detectedEncoding)));
    else
        Log::line(1, QStringLiteral("unable to detect encoding"));
    {
        // This inner `settings` is a copy of the scope's and hides the scan settings outside the
        // block. The scope is rebuilt from it with the encoding added, and the shared robots rules
        // come along with the copy.
        ScopeSettings settings = session.scope().settings();
        settings.encoding = state.detectedEncoding;
        session.scope() = ScopeRules(std::move(settings));
    }

    // Final set-up.
    state.singlePage = settings.singlePage;
    settings.parser.checkImages = session.queries().getCheckImages();
    // The local settings are moved away here, so changes to them must come earlier, and the steps
    // below read the session's snapshot instead.
    session.setSettings(std::make_shared<const ScanSettings>(std::move(settings)));
    state.dataBelongsToID = hub.site().siteId();
    state.carryOnRegardlessOfLowDiscSpace = false;
    state.searchTerms.clear();
    if (state.actionWhenFinished == FinishAction::PageSearch) {
        const QString terms = session.settings().filterSitemapByTerm;
        // With several terms, each line is one: "red", a line break and "blue" give two terms, and
        // blank lines are skipped. Otherwise the whole text is one term, line breaks included.
        if (session.settings().multipleSearchTerms == 1) {
            static const QRegularExpression newline(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
            for (const QString& term : terms.split(newline, Qt::SkipEmptyParts))
                state.searchTerms.append(term);
        } else {
            state.searchTerms.append(terms);
        }
    }

    // The first request.
    KstvUrl* start = session.urlAt(state.nextUrlToCrawl);
    if (!start)
        return;
    const std::optional<Url> startUrl = Url::parse(start->getActualLinkUrl());
    // Both values are set before the request goes out: one is in flight, and the walk continues at
    // index 1.
    state.numberOfThreadsDetached = 1;
    state.nextUrlToCrawl = 1;
    if (startUrl && !session.scope().schemeMayBeRequested(*startUrl)) {
        // Only web (and, for a local scan, file) URLs are ever requested.
        state.numberOfThreadsDetached = 0;
        // With nothing in flight, the record is given a status, counted and reported as finished,
        // so the scan does not wait for an answer to a request it never sent.
        start->setStatus(UrlStatus::of(UrlStatus::Kind::NotChecked));
        hub.incNumberDone(start);
        hub.threadHasFinished(start);
        return;
    }
    hub.hooks().sendAsyncServerResponse(start);
}
