#include "model/KstvUrl.h"

#include "model/AsciiText.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvPatternMatcher.h"
#include "model/KstvUrlRules.h"
#include "model/UrlStrings.h"
#include "platform/Log.h"
#include "platform/Percent.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Links on a search engine's result pages go through its redirector, "<host>/url?q=<target>&...".
const QString searchEngineHostFragment = QStringLiteral("google.");
const QString searchEngineRedirectPath = QStringLiteral("/url?q=");

// The link URL of a search-engine redirect link is the decoded value of its "q" parameter. When
// the value does not decode, the link stays as it was rather than becoming an empty URL that
// would be reported as a missing link.
QString unwrapSearchEngineLink(const QString& text)
{
    if (!text.contains(searchEngineHostFragment) || !text.contains(searchEngineRedirectPath))
        return text;
    const qsizetype start = text.indexOf(searchEngineRedirectPath) + searchEngineRedirectPath.size();
    qsizetype end = text.indexOf(QLatin1Char('&'), start);
    if (end < 0)
        end = text.size();
    const std::optional<QString> decoded = Percent::decode(text.mid(start, end - start));
    return decoded ? *decoded : text;
}

std::optional<Url> parseOrWireForm(const QString& text)
{
    if (std::optional<Url> url = Url::parse(text))
        return url;
    return Url::parse(UrlStrings::encodedURLString(text));
}

const QString& timestampFormat()
{
    // The locale's short forms with a four-digit year and seconds: the text must read back into
    // the same date and time for sorting.
    static const QString format = [] {
        const QLocale locale;
        QString date = locale.dateFormat(QLocale::ShortFormat);
        if (!date.contains(QLatin1String("yyyy")))
            date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        QString time = locale.timeFormat(QLocale::ShortFormat);
        if (!time.contains(QLatin1Char('s'))) {
            const qsizetype minutes = time.indexOf(QLatin1String("mm"));
            if (minutes >= 0)
                time.insert(minutes + 2, QLatin1String(":ss"));
        }
        return date + QLatin1Char(' ') + time;
    }();
    return format;
}

}

KstvUrl::KstvUrl(Bare) { }

KstvUrl::KstvUrl()
{
    m_hasInstanceLists = true;
    m_isHTML = true;
    m_isInternal = true;
    m_wordCount = -1;
    m_linkUrl = QStringLiteral("");
    m_statusKind = UrlStatus::Kind::Cleared;
    m_timestamp = QStringLiteral("");
    setLinkUrlTrimQuery(QStringLiteral(""), false);
    setDistanceFromHome(0);
}

KstvUrl::~KstvUrl() = default;

KstvUrl::RedirectData& KstvUrl::redirect()
{
    if (!m_redirect)
        m_redirect = std::make_unique<RedirectData>();
    return *m_redirect;
}

KstvUrl::PageData& KstvUrl::page()
{
    if (!m_page)
        m_page = std::make_unique<PageData>();
    return *m_page;
}

KstvUrl::TransientData& KstvUrl::transient()
{
    if (!m_transient)
        m_transient = std::make_unique<TransientData>();
    return *m_transient;
}

QString KstvUrl::redirectTarget() const { return m_redirect ? m_redirect->target : QString(); }

QString KstvUrl::setLinkUrlTrimQuery(const QString& text, bool trimQuery)
{
    return setLinkUrlTrimQuery(text, trimQuery, KstvUrlRules());
}

QString KstvUrl::setLinkUrlTrimQuery(const QString& text, bool trimQuery, const KstvUrlRules& rules)
{
    if (text.isNull())
        return {};
    QString link = unwrapSearchEngineLink(text);
    link = trimHashQuery(link, trimQuery);
    m_linkUrlIgnoresSlash = rules.ignoreSlash;
    if (rules.ignoreSlash && link.endsWith(QLatin1Char('/'))) {
        link.chop(1);
        m_hasHadSlashTrimmed = true;
    }
    m_linkUrl = link;
    setActualLinkUrl();
    return link;
}

void KstvUrl::setActualLinkUrl()
{
    m_actualSource = redirectTarget().isEmpty() ? ActualSource::Link : ActualSource::Redirect;
}

QString KstvUrl::getActualurl() const
{
    switch (m_actualSource) {
    case ActualSource::Link:
        return m_linkUrl;
    case ActualSource::Redirect:
        return m_redirect->target;
    case ActualSource::Stale:
        return m_redirect->staleActual;
    }
    return m_linkUrl;
}

QString KstvUrl::getActualLinkUrl() const
{
    const bool slashCut = redirectTarget().isEmpty() ? m_hasHadSlashTrimmed : m_hasHadRedirSlashTrimmed;
    if (slashCut)
        return getActualurl() + QLatin1Char('/');
    return getActualurl();
}

QString KstvUrl::getLinkUrlForTesting() const
{
    if (m_linkUrl.isEmpty())
        return QStringLiteral("");
    return getActualLinkUrl();
}

QString KstvUrl::getRedir() const
{
    const QString target = redirectTarget();
    return target.isNull() ? QStringLiteral("") : target;
}

QString KstvUrl::trimHashQuery(const QString& text, bool trimQuery, bool internal)
{
    // "#!" marks a page addressed by its fragment (AJAX crawling), so the whole text names it.
    if (text.size() <= 1 || text.contains(QLatin1String("#!")))
        return text;
    QString result = text;
    qsizetype hash = result.indexOf(QLatin1Char('#'));
    // A "#" right after "&" belongs to a numeric character reference left in the URL.
    while (hash > 0 && result.at(hash - 1) == QLatin1Char('&'))
        hash = result.indexOf(QLatin1Char('#'), hash + 1);
    if (hash >= 0)
        result.truncate(hash);
    if (trimQuery && internal) {
        const qsizetype query = result.indexOf(QLatin1Char('?'));
        if (query >= 0)
            result.truncate(query);
    }
    return result;
}

QString KstvUrl::removeSessionIdFrom(const QString& url, const QString& parameter)
{
    if (parameter.isEmpty())
        return url;
    QString head;
    qsizetype searchFrom = 0;
    const qsizetype first = url.indexOf(QLatin1Char('?') + parameter);
    if (first >= 0) {
        head = url.left(first + 1);
        searchFrom = first + 2;
    } else {
        const qsizetype later = url.indexOf(QLatin1Char('&') + parameter);
        if (later < 0)
            return url;
        head = url.left(later);
        searchFrom = later + 1;
    }
    const qsizetype next = url.indexOf(QLatin1Char('&'), searchFrom);
    if (next >= 0) {
        // A first parameter leaves "?" as the head: the next parameter follows it without its
        // "&", so "/p?sid=1&a=2" becomes "/p?a=2" and equals the URL without a session id.
        if (head.endsWith(QLatin1Char('?')))
            return head + url.mid(next + 1);
        return head + url.mid(next);
    }
    qsizetype start = 0;
    qsizetype end = head.size();
    auto isSeparator = [](QChar c) { return c == QLatin1Char('&') || c == QLatin1Char('?'); };
    while (start < end && isSeparator(head.at(start)))
        ++start;
    while (end > start && isSeparator(head.at(end - 1)))
        --end;
    return head.mid(start, end - start);
}

bool KstvUrl::isEqualToUrlTrimmedIgnoreTrailingSlash(const QString& candidate, bool trimQuery, bool ignoreTrailingSlash)
{
    if (candidate.isEmpty())
        return false;
    QString text = trimHashQuery(candidate, trimQuery);
    if (ignoreTrailingSlash && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    bool folded = false;
    if (text.contains(QLatin1String("///"))) {
        text.replace(QLatin1String("///"), QLatin1String("//"));
        folded = true;
    }
    const QString target = redirectTarget();
    bool equal = text == m_linkUrl || (!target.isEmpty() && text == target);
    if (!equal) {
        const QString decoded = UrlStrings::decodedURLString(text, UrlStrings::PasswordDisplay::Shown);
        equal = decoded.compare(m_linkUrl, Qt::CaseInsensitive) == 0
            || (!target.isEmpty() && decoded.compare(target, Qt::CaseInsensitive) == 0);
    }
    if (equal && folded)
        m_recursion = true;
    return equal;
}

bool KstvUrl::canonicalMatchesUrl()
{
    const QString canonical = getCanonical();
    if (canonical.isEmpty())
        return true;
    return isEqualToUrlTrimmedIgnoreTrailingSlash(canonical, false, m_linkUrlIgnoresSlash);
}

std::optional<Url> KstvUrl::makeNSURLFromStringRelativeToStrUrl(
    const QString& link, const QString& base, const KstvUrlRules& rules)
{
    if (std::optional<Url> url = Url::resolve(link, Url::parse(base)))
        return url;
    const UrlStrings::Compatibility compatibility = UrlStrings::compatibilityFor(rules.compatibilityMapping);
    const std::optional<Url> wireBase = Url::parse(UrlStrings::encodedURLString(base, compatibility));
    if (std::optional<Url> url = Url::resolve(UrlStrings::encodedURLString(link, compatibility), wireBase))
        return url;
    const std::optional<Percent::CharacterSet>& allowed = rules.pathAllowed;
    if (!allowed)
        return std::nullopt;
    const QString encodedLink = Percent::encode(link, *allowed);
    if (std::optional<Url> url = Url::resolve(encodedLink, wireBase))
        return url;
    return Url::resolve(encodedLink, Url::parse(Percent::encode(base, *allowed)));
}

bool KstvUrl::linkContainsOneOfTheseTerms(const QStringList& patterns) const
{
    for (const QString& pattern : patterns) {
        if (KstvPatternMatcher::stringMatchesPattern(m_linkUrl, pattern))
            return true;
    }
    return false;
}

bool KstvUrl::directoryTooHigh() const { return m_linkUrl.contains(QLatin1String("../")); }

QString KstvUrl::pathExtension() const
{
    // Asked several times in a row about one record (building its request, reading its answer,
    // filing its page), and each answer parses the URL: the last answer is kept, per thread,
    // with the text it was made from.
    thread_local QString lastActual;
    thread_local QString lastExtension;
    const QString actual = getActualLinkUrl();
    if (!lastActual.isNull() && actual == lastActual)
        return lastExtension;
    // Most links are plain enough to read without the parser.
    if (const std::optional<QStringView> plain = UrlStrings::plainPathExtension(actual))
        lastExtension = plain->toString();
    else
        lastExtension = extensionOf(actual);
    lastActual = actual;
    return lastExtension;
}

QString KstvUrl::extensionOf(const QString& actual)
{
    if (const std::optional<Url> url = parseOrWireForm(actual)) {
        // The common path (a path without escapes) reads the parsed path in place.
        const QStringView path = url->pathView();
        if (!path.contains(u'%'))
            return UrlStrings::pathExtension(path).toString();
        const QString decoded = Percent::decode(url->path()).value_or(url->path());
        return UrlStrings::pathExtension(decoded).toString();
    }
    QString path = actual;
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        path.truncate(end);
    return UrlStrings::pathExtension(path).toString();
}

// No letter outside ASCII folds to p, d or f, so ASCII case is all there is to ignore.
bool KstvUrl::getIsPDF() const { return AsciiText::containsIgnoringCase(pathExtension(), QLatin1String("pdf")); }

bool KstvUrl::isXML() const
{
    const QString extension = pathExtension();
    return extension == QLatin1String("xml") || extension == QLatin1String("XML")
        || AsciiText::containsIgnoringCase(getActualLinkUrl(), QLatin1String(".xml?"));
}

bool KstvUrl::isSonOfXML(const KstvUrlRules& rules) const
{
    if (isXML())
        return false;
    return rules.startedFromXml;
}

bool KstvUrl::actualPathMatchesCase(const QString& url) const
{
    if (url.size() > 250)
        return false;
    // Linux file systems keep every name in the case it was written, so a path that opens is
    // already spelled the way the file system stores it.
    return true;
}

int KstvUrl::getDirectoryDepth() const
{
    std::optional<Url> url = Url::parse(getActualLinkUrl());
    if (!url)
        url = Url::parse(UrlStrings::encodedURLString(getLinkUrlForTesting()));
    if (!url)
        return 0;
    const QString path = url->path();
    // Path components as a file path counts them: a leading "/" is one, empty segments none.
    int components = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (const QStringView segment : QStringView(path).split(QLatin1Char('/'))) {
        if (!segment.isEmpty())
            ++components;
    }
    return std::max(components - 1, 0);
}

bool KstvUrl::contains(const QString& text) const
{
    if (text.isEmpty())
        return false;
    return m_linkUrl.contains(text, Qt::CaseInsensitive) || redirectTarget().contains(text, Qt::CaseInsensitive)
        || getFinalStatus().contains(text, Qt::CaseInsensitive);
}

void KstvUrl::setDistanceFromHome(std::int32_t distance)
{
    if (m_distance > 0 && m_distance < distance) {
        Log::line(1,
            QStringLiteral("*** attempt to set %1 to distance to a number higher than we already have")
                .arg(getActualLinkUrl()));
        return;
    }
    m_distance = distance;
}

void KstvUrl::setFileSize(std::int64_t bytes) { m_fileSizeBytes = bytes; }

void KstvUrl::setFileSizeCompressed(std::int64_t bytes) { m_fileSizeCompressed = bytes / 1024; }

std::int64_t KstvUrl::getFileSizeInKBytes() const
{
    const std::int64_t kilobytes = m_fileSizeBytes / 1024;
    if (kilobytes > 0)
        return kilobytes;
    if (m_fileSizeCompressed > 0)
        return m_fileSizeCompressed;
    return 0;
}

double KstvUrl::getFilesize() const
{
    const std::int64_t kilobytes = m_fileSizeBytes / 1024;
    if (kilobytes >= 2)
        return double(kilobytes);
    if (m_fileSizeBytes >= 2)
        return double(m_fileSizeBytes) / 1024.0;
    return double(m_fileSizeCompressed);
}

QString KstvUrl::formatTimestamp(const QDateTime& date) { return QLocale().toString(date, timestampFormat()); }

QDateTime KstvUrl::parseTimestamp(const QString& text) { return QLocale().toDateTime(text, timestampFormat()); }

void KstvUrl::setSentRequest()
{
    // A count of milliseconds is all a request needs; the local-time conversion behind a
    // QDateTime (a time-zone look-up each time) is left to whoever shows or saves the text.
    m_sentRequestMs = std::max<std::int64_t>(QDateTime::currentMSecsSinceEpoch(), 1);
    m_timestamp = QString();
    m_timestampIsSent = true;
}

void KstvUrl::setSentRequest(const QDateTime& when)
{
    // 0 stands for "never sent", so a request at the epoch itself is nudged by a millisecond.
    m_sentRequestMs = std::max<std::int64_t>(when.toMSecsSinceEpoch(), 1);
    m_timestamp = formatTimestamp(when);
    m_timestampIsSent = false;
}

QDateTime KstvUrl::getSentRequest() const
{
    if (m_sentRequestMs == 0)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(m_sentRequestMs);
}

void KstvUrl::setTimestamp(const QString& text)
{
    if (text.isNull())
        return;
    m_timestamp = text;
    m_timestampIsSent = false;
}

QString KstvUrl::getTimestampText() const
{
    if (m_timestampIsSent)
        return formatTimestamp(QDateTime::fromMSecsSinceEpoch(m_sentRequestMs));
    return m_timestamp;
}

QDateTime KstvUrl::getTimestamp() const { return parseTimestamp(getTimestampText()); }

double KstvUrl::getTimeSinceSent() const
{
    if (m_sentRequestMs == 0)
        return 0;
    return double(QDateTime::currentMSecsSinceEpoch() - m_sentRequestMs) / 1000.0;
}

void KstvUrl::setTargetLastModified(const QString& text)
{
    if (!text.isNull())
        m_targetLastModified = text;
}

void KstvUrl::releaseAll()
{
    // The timestamp outlives the sent time it was made from.
    if (m_timestampIsSent) {
        m_timestamp = getTimestampText();
        m_timestampIsSent = false;
    }
    m_sentRequestMs = 0;
}

QByteArray KstvUrl::getData() const
{
    if (!m_transient || !m_transient->hasData)
        return QByteArray();
    return m_transient->data;
}

bool KstvUrl::hasData() const { return m_transient && m_transient->hasData; }

void KstvUrl::appendData(const QByteArray& bytes)
{
    TransientData& held = transient();
    // The first piece is shared rather than copied: a body that arrives in one piece is held once.
    if (held.data.isEmpty())
        held.data = bytes;
    else
        held.data.append(bytes);
    held.hasData = true;
}

void KstvUrl::setData(const QByteArray& bytes)
{
    TransientData& held = transient();
    held.data = bytes;
    held.hasData = true;
}

void KstvUrl::clearData()
{
    if (!m_transient)
        return;
    m_transient->data = QByteArray();
    m_transient->hasData = false;
}

void KstvUrl::setRunJS(std::shared_ptr<const KstvRenderRequest> request) { transient().runJS = std::move(request); }

std::shared_ptr<const KstvRenderRequest> KstvUrl::getRunJS() const
{
    return m_transient ? m_transient->runJS : nullptr;
}

void KstvUrl::setWTG(std::shared_ptr<KstvUrlRenderer> renderer) { transient().renderer = std::move(renderer); }

std::shared_ptr<KstvUrlRenderer> KstvUrl::getWTG() const { return m_transient ? m_transient->renderer : nullptr; }

void KstvUrl::clearWTG()
{
    if (!m_transient || !m_transient->renderer)
        return;
    // Dropped first, so a renderer that reports back while stopping finds it gone.
    const std::shared_ptr<KstvUrlRenderer> renderer = std::move(m_transient->renderer);
    renderer->stopLoading(this);
}

// The pages linking here list their image, video or audio links from these flags, so only a
// change outdates their lists: every answer sets the flags, and a page has many pages linking to it.
void KstvUrl::invalidateLinkingPages(void (KstvUrl::*invalidateList)())
{
    for (KstvLinkInstance* occurrence : m_inbound) {
        if (KstvUrl* parent = occurrence->parent())
            (parent->*invalidateList)();
    }
}

void KstvUrl::setIsImage(bool on)
{
    if (m_isImage == on)
        return;
    m_isImage = on;
    invalidateLinkingPages(&KstvUrl::invalidateLinkedImagesArray);
}

void KstvUrl::noteLinkedAsImage()
{
    if (m_linkedAsImage)
        return;
    m_linkedAsImage = true;
    if (m_isImage || !isErrorPage())
        return;
    m_isHTML = false;
    setIsImage(true);
}

void KstvUrl::setIsVideo(bool on)
{
    if (m_isVideo == on)
        return;
    m_isVideo = on;
    invalidateLinkingPages(&KstvUrl::invalidateLinkedVideoArray);
}

void KstvUrl::setIsAudio(bool on)
{
    if (m_isAudio == on)
        return;
    m_isAudio = on;
    invalidateLinkingPages(&KstvUrl::invalidateLinkedAudioArray);
}
