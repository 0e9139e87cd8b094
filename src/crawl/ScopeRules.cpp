/*
 * Decides how a scan treats the links it meets: which absolute URL a link text stands for, whether
 * that URL is internal, ignored or disallowed, and whether a fetched record is a soft 404 or a
 * sitemap entry. The answers come from one settings object, which the methods here leave alone
 * except for the domain list: addToDomainsList extends it, so what counts as internal can grow
 * after construction. Host checks meet in compareHostWithDomain, which expects ports already
 * reduced by significantPort.
 */
#include "crawl/ScopeRules.h"

#include "model/AsciiText.h"

#include "model/KstvPatternMatcher.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "parse/KstvParser.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/Percent.h"

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Holds a view into the list entry it was split from, so that entry must outlive it.
struct DomainEntry {
    QStringView host;
    /// 0 for none.
    int port = 0;
};

// An entry of the domain list is a host, or a host, ":" and a port; an IP-literal host keeps its
// colons inside its brackets, and a local scan's "file:" prefix has no port.
DomainEntry splitDomainEntry(const QString& entry)
{
    const qsizetype colon = entry.lastIndexOf(u':');
    // "[::1]" stays whole because its last colon does not follow the closing bracket, while
    // "[::1]:8080" is split. "file:" stays whole because nothing follows its colon.
    if (colon <= 0 || colon + 1 == entry.size() || (entry.startsWith(u'[') && entry[colon - 1] != u']'))
        return { entry };
    int port = 0;
    for (qsizetype i = colon + 1; i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (c < u'0' || c > u'9' || port > 65535)
            return { entry };
        port = port * 10 + (c - u'0');
    }
    return { QStringView(entry).left(colon), port };
}

QStringView withoutWww(QStringView host)
{
    if (host.size() > 4 && AsciiText::equalsIgnoringCase(host.left(4), QLatin1StringView("www.")))
        return host.mid(4);
    return host;
}

QString escaped(const QString& text) { return Percent::encodeKeepingEscapes(text, Percent::urlAllowed()); }

std::optional<Url> resolveAgainst(const QString& link, const std::optional<Url>& base)
{
    if (!base)
        return std::nullopt;
    std::optional<Url> url = Url::resolve(link, base, Url::ExcessParentSegments::Keep);
    // A result that is still relative counts as a failure, so the caller goes on to its next way
    // of encoding.
    if (url && !url->isAbsolute())
        return std::nullopt;
    return url;
}

// The scheme of a link as RFC 3986 section 3.1 spells it: a letter, then letters, digits, "+",
// "-" or ".", up to the first ":". A text without one has no scheme.
QStringView schemeOf(QStringView link)
{
    const qsizetype colon = link.indexOf(u':');
    if (colon <= 0)
        return {};
    const QStringView scheme = link.left(colon);
    if (!scheme[0].isLetter() || scheme[0].unicode() >= 0x80)
        return {};
    // The whole text before the colon must pass: in "page?t=a:b" the "?" fails, so the link has no
    // scheme.
    for (QChar c : scheme) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+'
            || u == u'-' || u == u'.';
        if (!ok)
            return {};
    }
    return scheme;
}

// Where "/../" first stands in `text`, or -1. Every resolved link is searched for it, so the
// search looks at each character once and converts no needle.
qsizetype indexOfParentSegment(QStringView text)
{
    const qsizetype last = text.size() - 4;
    for (qsizetype i = 0; i <= last; ++i) {
        if (text[i] == u'/' && text[i + 1] == u'.' && text[i + 2] == u'.' && text[i + 3] == u'/')
            return i;
    }
    return -1;
}

QString pathExtension(const QString& url)
{
    const std::optional<Url> parsed = Url::parse(url);
    const QString path = parsed ? parsed->path() : url;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "/v1.2/page" has no extension.
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot + 1);
}

} // namespace

ScopeRules::ScopeRules(ScopeSettings settings)
    : m_settings(std::move(settings))
{
}

ScopeRules::PageBase::PageBase(const QString& text, UrlStrings::Compatibility compatibility)
    : m_text(text)
    , m_compatibility(compatibility)
    , m_url(Url::parse(text))
{
}

// Parsed at the first call and then kept, a failed parse included, so the many links of one page
// share the work. The reference lives as long as this object.
const std::optional<Url>& ScopeRules::PageBase::encodedUrl() const
{
    if (!m_encoded)
        m_encoded = Url::parse(UrlStrings::encodedURLString(m_text, m_compatibility));
    return *m_encoded;
}

const std::optional<Url>& ScopeRules::PageBase::escapedUrl() const
{
    if (!m_escaped)
        m_escaped = Url::parse(escaped(m_text));
    return *m_escaped;
}

// Tries four pairs of link and base and takes the first that gives an absolute URL: both as
// written, both encoded, the escaped link on the encoded base, then both escaped. The order
// matters, since a link that resolves as written must not be encoded again.
std::optional<Url> ScopeRules::makeNSURLFromStringRelativeToStrUrl(const QString& link, const PageBase& base)
{
    if (std::optional<Url> url = resolveAgainst(link, base.url()))
        return url;
    if (std::optional<Url> url
        = resolveAgainst(UrlStrings::encodedURLString(link, base.compatibility()), base.encodedUrl()))
        return url;
    const QString escapedLink = escaped(link);
    if (std::optional<Url> url = resolveAgainst(escapedLink, base.encodedUrl()))
        return url;
    return resolveAgainst(escapedLink, base.escapedUrl());
}

std::optional<Url> ScopeRules::makeNSURLFromStringRelativeToStrUrl(
    const QString& link, const QString& base, UrlStrings::Compatibility compatibility)
{
    return makeNSURLFromStringRelativeToStrUrl(link, PageBase(base, compatibility));
}

std::optional<Url> ScopeRules::resolveLink(const QString& link, const PageBase& base) const
{
    // In a local scan "/img/a.png" means the site's root folder, not the root of the disk. Links
    // starting with "//" name a host and are left to the ordinary way.
    if (m_settings.localScan && !m_settings.localRoot.isEmpty() && link.startsWith(u'/')
        && !link.startsWith(QLatin1String("//")) && base.text().startsWith(QLatin1String("file:"))) {
        if (std::optional<Url> url = makeNSURLFromStringRelativeToStrUrl(link.mid(1), pageBase(m_settings.localRoot)))
            return url;
    }
    return makeNSURLFromStringRelativeToStrUrl(link, base);
}

// True for unfilled template placeholders such as "{{url}}" and for the listed schemes. The scheme
// is compared whole, so "telnet:" is not taken for "tel:".
bool ScopeRules::isMailtoEtc(QStringView link)
{
    // Most links start with neither mark, and the search ignoring case costs more than the test.
    if (!link.isEmpty() && (link[0] == u'{' || link[0] == u'%')
        && (link.startsWith(QLatin1String("{{")) || link.startsWith(QLatin1String("%7B%7B"), Qt::CaseInsensitive)))
        return true;
    const QStringView scheme = schemeOf(link);
    if (scheme.isEmpty())
        return false;
    static const QLatin1StringView notCrawled[] = { QLatin1StringView("mailto"), QLatin1StringView("javascript"),
        QLatin1StringView("callto"), QLatin1StringView("tel"), QLatin1StringView("skype"),
        QLatin1StringView("whatsapp"), QLatin1StringView("data") };
    for (QLatin1StringView name : notCrawled) {
        if (AsciiText::equalsIgnoringCase(scheme, name))
            return true;
    }
    return false;
}

// A "file" URL passes only in a local scan, so a link on a web page cannot make the crawl read
// from the disk.
bool ScopeRules::schemeMayBeRequested(const Url& url, bool localScan)
{
    const QStringView scheme = url.schemeView();
    if (AsciiText::equalsIgnoringCase(scheme, QLatin1StringView("http"))
        || AsciiText::equalsIgnoringCase(scheme, QLatin1StringView("https")))
        return true;
    return localScan && AsciiText::equalsIgnoringCase(scheme, QLatin1StringView("file"));
}

bool ScopeRules::compareHostWithDomain(QStringView host, int port, const QStringList& domains) const
{
    // This looks at the scan's own list, not the `domains` argument: a scan without domains treats
    // every host as its own. Once the scan has some, an empty argument matches nothing.
    if (m_settings.domains.isEmpty())
        return true;
    if (domains.isEmpty())
        return false;
    QString idnaHost;
    if (!isAscii(host))
        idnaHost = UrlStrings::IDNAEncodedString(host.toString(), compatibility());
    for (const QString& entry : domains) {
        const DomainEntry site = splitDomainEntry(entry);
        // Another port is another server, even on the same host.
        if (site.port != port)
            continue;
        if (AsciiText::equalsIgnoringCase(host, site.host))
            return true;
        if (!idnaHost.isEmpty() && AsciiText::equalsIgnoringCase(idnaHost, site.host))
            return true;
        // The setting promises the host with and without "www." as one site, and no more: a
        // shop or a blog under the same domain is another site.
        if (m_settings.ignoreSubdomain) {
            const QStringView bare = withoutWww(idnaHost.isEmpty() ? host : QStringView(idnaHost));
            if (AsciiText::equalsIgnoringCase(bare, withoutWww(site.host)))
                return true;
        }
    }
    return false;
}

bool ScopeRules::isInternalHost(const Url& url) const
{
    return compareHostWithDomain(url.hostView(), significantPort(url), m_settings.domains);
}

int ScopeRules::significantPort(const Url& url)
{
    const std::optional<int> port = url.port();
    if (!port)
        return 0;
    const QStringView scheme = url.schemeView();
    if ((*port == 80 && AsciiText::equalsIgnoringCase(scheme, QLatin1StringView("http")))
        || (*port == 443 && AsciiText::equalsIgnoringCase(scheme, QLatin1StringView("https"))))
        return 0;
    return *port;
}

// Writes the form splitDomainEntry reads back: "a.example" for a default port, "a.example:8080"
// otherwise.
QString ScopeRules::domainEntryFor(const Url& url)
{
    const int port = significantPort(url);
    return port == 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

bool ScopeRules::fileUrlIsInternal(const Url& url, const QStringList& domains)
{
    const QString& text = url.absoluteString();
    if (!text.startsWith(QLatin1String("file:")))
        return false;
    for (const QString& entry : domains) {
        if (text.startsWith(entry))
            return true;
    }
    return false;
}

// Files are matched by the folder prefix in the list instead of by host. As with hosts, an empty
// list makes everything internal.
bool ScopeRules::isInternal(const Url& url) const
{
    if (AsciiText::equalsIgnoringCase(url.schemeView(), QLatin1StringView("file")))
        return m_settings.domains.isEmpty() || fileUrlIsInternal(url, m_settings.domains);
    return isInternalHost(url);
}

void ScopeRules::addToDomainsList(const QString& host)
{
    // An empty entry must stay out, as it would be a prefix of every file URL. The first entry
    // added also ends the state in which an empty list matches every host.
    if (host.isEmpty() || m_settings.domains.contains(host))
        return;
    m_settings.domains.append(host);
}

// Adds the host of the record's URL to the list; the domains already there stay.
void ScopeRules::resetDomain(const KstvUrl& record)
{
    const QString actual = record.getActualLinkUrl();
    std::optional<Url> url = Url::parse(actual);
    if (!url)
        url = Url::parse(UrlStrings::encodedURLString(actual, compatibility()));
    if (url)
        addToDomainsList(domainEntryFor(*url));
}

bool ScopeRules::shouldBeIgnored(const QString& url) const { return matchesAny(url, m_settings.ignoreList); }

// An empty whitelist allows every URL, whereas an empty ignore list ignores none.
bool ScopeRules::followWhitelistAllows(const QString& url) const
{
    return m_settings.followWhitelist.isEmpty() || matchesAny(url, m_settings.followWhitelist);
}

bool ScopeRules::robotsDisallow(const Url& url) const { return m_settings.robots && m_settings.robots->disallows(url); }

bool ScopeRules::robotsDisallow(const QString& url) const
{
    return m_settings.robots && m_settings.robots->disallows(url);
}

Url ScopeRules::dealWithUpADirectory(const Url& url) const
{
    const QString& text = url.absoluteString();
    const qsizetype up = indexOfParentSegment(text);
    if (up < 0)
        return url;
    const std::optional<Url> head = Url::parse(text.left(up + 1));
    if (!head)
        return url;
    const std::optional<Url> resolved = head->resolved(text.mid(up + 1), Url::ExcessParentSegments::Keep);
    if (!resolved)
        return url;
    if (!resolved->absoluteString().contains(QLatin1String("/../")))
        return *resolved;
    if (!m_settings.tolerateUpADirectory)
        return *resolved;
    QString tolerant = resolved->absoluteString();
    tolerant.remove(QLatin1String("../"));
    const std::optional<Url> cleaned = Url::parse(tolerant);
    if (!cleaned)
        return url;
    Log::line(2, QStringLiteral("we're being tolerant - %1 is now %2").arg(text, tolerant));
    return *cleaned;
}

// Returns the terms that were found, but with `isRegex` the pieces of text matched by the first
// term, the other terms being unused. Finding nothing gives no value, never an empty list.
std::optional<QStringList> ScopeRules::stringContainsOneOfTheseTerms(
    const QString& text, const QStringList& terms, bool isRegex)
{
    if (terms.isEmpty())
        return std::nullopt;
    if (isRegex) {
        const QStringList matches = KstvUrl::applyRegexToString(terms.first(), text);
        if (matches.isEmpty())
            return std::nullopt;
        return matches;
    }
    QStringList found;
    for (const QString& term : terms) {
        // Terms of a single character are skipped here, though matchesAny does try them.
        if (term.size() > 1 && KstvPatternMatcher::stringMatchesPattern(text, term))
            found.append(term);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool ScopeRules::matchesAny(const QString& text, const QStringList& compiledTerms)
{
    for (const QString& term : compiledTerms) {
        if (KstvPatternMatcher::stringMatchesPattern(text, term))
            return true;
    }
    return false;
}

// Blank items are dropped, so the result can be shorter than the input and its indexes need not
// correspond.
QStringList ScopeRules::trimEachItemInArray(const QStringList& texts)
{
    QStringList trimmed;
    trimmed.reserve(texts.size());
    for (const QString& text : texts) {
        QString item = text.trimmed();
        if (!item.isEmpty())
            trimmed.append(std::move(item));
    }
    return trimmed;
}

bool ScopeRules::performSoft404CheckOnThisUrl(const KstvUrl& record) const
{
    if (!m_settings.shouldCheckForSoft404)
        return false;
    // The URL is tested first because it needs no parsing and also serves records without HTML or
    // data.
    if (matchesAny(record.getActualLinkUrl(), m_settings.soft404Terms))
        return true;
    if (!record.getIsHTML() || !record.hasData())
        return false;
    const TextEncoding encoding
        = m_settings.encoding == TextEncodings::None ? TextEncodings::Utf8 : m_settings.encoding;
    const std::unique_ptr<KstvParser> parser = KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        record.getData(), false, false, encoding, m_settings.plainTextMode);
    if (!parser)
        return false;
    // The space keeps the title's last word from running into the first word of the text.
    return matchesAny(parser->getTitle() + u' ' + parser->getTextContent(), m_settings.soft404Terms);
}

// The comparison respects case, so both schemes must be in lower case to be recognised.
bool ScopeRules::isLinkHttpOnHttpsSite(QStringView link, QStringView page)
{
    return page.startsWith(QLatin1String("https://")) && link.startsWith(QLatin1String("http://"));
}

// A target that cannot be parsed counts as internal. The host is judged before the scheme, so
// InsecureHttp is only reported for the scan's own domains; default ports both become 0, so the
// host test alone cannot tell http from https.
ScopeRules::RedirectScope ScopeRules::redirectScope(const QString& target) const
{
    const std::optional<Url> url = Url::parse(target);
    if (!url)
        return RedirectScope::Internal;
    if (!isInternalHost(*url))
        return RedirectScope::External;
    if (m_settings.scanningHttpsSite && m_settings.httpIsExternal
        && url->schemeView().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return RedirectScope::InsecureHttp;
    return RedirectScope::Internal;
}

bool ScopeRules::shouldBeInSitemapCollection(const KstvUrl& record) const
{
    if (record.getIsImage())
        return false;
    const QString actual = record.getActualLinkUrl();
    // A PDF counts by its extension and only when the setting is on; other records must be HTML.
    const bool counts = record.getIsHTML()
        || (m_settings.includePdfsInSitemap
            && pathExtension(actual).contains(QLatin1String("pdf"), Qt::CaseInsensitive));
    if (!counts || !record.isInternal())
        return false;
    // A shown status of one character or none says nothing yet. Otherwise one that begins with
    // no digit (such as "missing link url"), or with 0, 4 or 5, keeps the page out.
    const UrlStatus status = record.status();
    const bool textual = status.kind() == UrlStatus::Kind::Text || status.kind() == UrlStatus::Kind::TransportError;
    const bool saysSomething
        = record.showsRedirectChain(m_settings.model) || (textual ? status.detail().size() > 1 : !status.isEmpty());
    if (saysSomething) {
        // A 404 gives 4 and is left out, while a 301 gives 3 and passes this test.
        const int first = status.firstValue();
        if (first == 0 || first == 4 || first == 5)
            return false;
    }
    // A page search skips the robots.txt test, whatever the sitemap setting says.
    if (m_settings.actionWhenFinished != FinishAction::PageSearch && m_settings.sitemapObservesRobotsTxt
        && robotsDisallow(actual))
        return false;
    return true;
}
