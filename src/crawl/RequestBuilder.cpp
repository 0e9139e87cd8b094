/*
 * Turns a URL record and the scan's settings into the request to send. prepareRecord comes first:
 * it clears the previous answer, and its result is the retry flag for build, where a retry turns
 * cookies on and rules out HEAD. build takes its text from requestUrlText, parses it, sets the
 * headers in an order that lets later values take over from earlier ones, and last chooses the
 * login POST, HEAD or the request's own default method. Repeated header conversions are held in
 * small caches, one set per thread, so building needs no lock for them.
 */
#include "crawl/RequestBuilder.h"

#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "model/UrlStrings.h"
#include "parse/KstvFormFieldParser.h"
#include "platform/Log.h"
#include "platform/Url.h"
#include "sites/ScanSettings.h"

#include <QFileInfo>
#include <QMap>
#include <QUrl>

#include <array>

const QString RequestBuilder::desktopBrowserUserAgent = QStringLiteral(
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_2) AppleWebKit/604.4.5 (KHTML, like Gecko) Version/11.0.2 "
    "Safari/604.4.5");

const QStringList RequestBuilder::browserOnlyHosts
    = { QStringLiteral("docs.google."), QStringLiteral("drive.google.") };

namespace {

bool isImageExtension(const QString& extension)
{
    // Matched exactly, so a mixed-case ending such as "Jpg" is not in the list.
    static const QStringList images
        = { QStringLiteral("jpg"), QStringLiteral("JPG"), QStringLiteral("jpeg"), QStringLiteral("JPEG"),
              QStringLiteral("gif"), QStringLiteral("GIF"), QStringLiteral("png"), QStringLiteral("PNG") };
    return images.contains(extension);
}

bool isStaticFileExtension(const QString& extension)
{
    // A prefix match, because newer variants and queries follow the extension: "woff2" and
    // "svg?v=3" both count.
    for (const char* prefix : { "ttf", "flv", "woff", "svg", "vtt", "vcf" }) {
        if (extension.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

/// Header names and values that are the same for every request: shared, never built again.
struct FixedHeaders {
    const QByteArray accept = QByteArrayLiteral("Accept");
    const QByteArray acceptValue = QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    const QByteArray cacheControl = QByteArrayLiteral("Cache-Control");
    const QByteArray cacheControlValue = QByteArrayLiteral("max-age=0");
    const QByteArray userAgent = QByteArrayLiteral("User-Agent");
    const QByteArray desktopAgent = RequestBuilder::desktopBrowserUserAgent.toUtf8();
    const QByteArray acceptEncoding = QByteArrayLiteral("Accept-Encoding");
    const QByteArray acceptEncodingValue = QByteArrayLiteral("gzip, deflate");
    const QByteArray connection = QByteArrayLiteral("Connection");
    const QByteArray connectionValue = QByteArrayLiteral("close");
    const QByteArray referer = QByteArrayLiteral("Referer");
    const QByteArray host = QByteArrayLiteral("Host");
};

const FixedHeaders& fixedHeaders()
{
    // Built on the first call rather than at program start, because desktopAgent is made from
    // another static object that has to exist by then.
    static const FixedHeaders headers;
    return headers;
}

/// The bytes of the last `Size` texts given, made again only for a text not among them:
/// consecutive requests mostly share their agent (the whole scan) and their host, and the links
/// a scan sends next come from a handful of pages filed together, whose referring pages take turns.
template <std::size_t Size> class RecentConversions {
public:
    template <typename Convert> const QByteArray& of(const QString& text, Convert convert)
    {
        for (Entry& entry : m_entries) {
            // An unused slot has null bytes. Without that test an empty text would match the
            // slot's empty text and get no conversion.
            if (!entry.bytes.isNull() && entry.text == text)
                return entry.bytes;
        }
        // Slots are overwritten in turn, whether or not they were used lately. The returned
        // reference holds only until its slot comes round again, so the callers hand out a copy.
        Entry& replaced = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        replaced.text = text;
        replaced.bytes = convert(text);
        return replaced.bytes;
    }

private:
    struct Entry {
        QString text;
        QByteArray bytes;
    };
    std::array<Entry, Size> m_entries;
    std::size_t m_next = 0;
};

QByteArray userAgentBytes(const QString& agent)
{
    thread_local RecentConversions<1> last;
    return last.of(agent, [](const QString& text) { return text.toUtf8(); });
}

QByteArray refererBytes(const QString& referer, UrlStrings::Compatibility compatibility)
{
    // One cache per mapping: a text converts differently under each.
    thread_local RecentConversions<16> recent[2];
    // The flag doubles as the array index: 1 for On, 0 for any other mapping.
    const bool on = compatibility == UrlStrings::Compatibility::On;
    return recent[on].of(referer,
        [compatibility](const QString& text) { return UrlStrings::encodedURLString(text, compatibility).toUtf8(); });
}

QByteArray hostBytes(const QString& host)
{
    thread_local RecentConversions<1> last;
    return last.of(host, [](const QString& text) { return text.toUtf8(); });
}

// Spaces are exempted from the escaping and then swapped for "+". A real plus sign is already
// "%2B" by then, so the two cannot be confused: "a b+c" becomes "a+b%2Bc".
QByteArray formEscape(const QString& text)
{
    // Unreserved characters stay, a space becomes "+", every other UTF-8 byte is escaped.
    return QUrl::toPercentEncoding(text, QByteArrayLiteral(" ")).replace(' ', '+');
}

} // namespace

bool RequestBuilder::prepareRecord(KstvUrl& record, const ModelSettings& model)
{
    const QString status = record.getStatus(model);
    // Without a status there is no earlier answer to clear, so this counts as a first request.
    if (status.isEmpty())
        return false;
    Log::line(2, QStringLiteral("%1 has status %2").arg(record.getActualLinkUrl(), status));
    if (!record.shouldBeMemberOfBadCollection(model)) {
        Log::line(2,
            QStringLiteral("%1 is error after using HEAD method, retrying, forcing GET and cookies on")
                .arg(record.getActualLinkUrl()));
        record.setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
        record.clearRedir();
        return true;
    }
    // After a meta redirect the status and the redirect table stay as they are, so build can still
    // take the Referer from getRedir().
    if (record.lastRedirectWasMeta()) {
        Log::line(2, QStringLiteral("trying %1 after meta redirect").arg(record.getActualLinkUrl()));
        return false;
    }
    record.setStatus(UrlStatus::of(UrlStatus::Kind::Cleared));
    record.clearRedir();
    return false;
}

QString RequestBuilder::pathExtension(const QString& url)
{
    QString rest = url;
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype pathStart = rest.indexOf(QLatin1Char('/'), scheme + 3);
        // A URL with a host but no path has no extension; otherwise the end of the host name would
        // be taken for one.
        if (pathStart < 0)
            return {};
        rest = rest.mid(pathStart);
    }
    // Trailing slashes are dropped first, so "/a/style.css/" still gives "css".
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const QString last = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A name that only starts with a dot, such as ".profile", has no extension, and neither has a
    // name without a dot. A query is not cut off: "/a.css?v=2" gives "css?v=2", which the method
    // choice in build has to allow for.
    if (dot <= 0)
        return {};
    return last.mid(dot + 1);
}

QString RequestBuilder::hostHeader(const QString& url)
{
    const std::optional<Url> parsed = Url::parse(url);
    if (!parsed)
        return {};
    return hostHeader(*parsed);
}

QString RequestBuilder::hostHeader(const Url& parsed)
{
    QString host = parsed.host();
    // An IPv6 address needs brackets, or its colons would run into the port: "::1" with port 8080
    // becomes "[::1]:8080".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const std::optional<int> port = parsed.port();
    if (!port)
        return host;
    const QStringView scheme = parsed.schemeView();
    // Schemes other than http and https get -1, which no port equals, so an explicit port is kept
    // for them.
    const int defaultPort = scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
        : scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0                    ? 80
                                                                                             : -1;
    if (*port == defaultPort)
        return host;
    return host + QLatin1Char(':') + QString::number(*port);
}

QByteArray RequestBuilder::formEncode(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // Every pair adds at least "=", so the body is empty only before the first one. The pairs
        // user / "a b" and tok / "x&y" give "user=a+b&tok=x%26y".
        if (!body.isEmpty())
            body += '&';
        body += formEscape(name) + '=' + formEscape(value);
    }
    return body;
}

QString RequestBuilder::headersForDisplay(const UrlRequest& request, const RequestSettings& settings)
{
    QStringList hidden
        = { QStringLiteral("Cookie"), QStringLiteral("Authorization"), QStringLiteral("Proxy-Authorization") };
    // The names of the site's own headers are hidden as well, since their values may be keys. Only
    // headers are listed; the body, which holds the password in a login post, is not read.
    for (const auto& [name, value] : settings.customHeaders) {
        if (!name.isEmpty())
            hidden.append(name);
    }
    QStringList lines;
    for (const auto& [name, value] : request.headers()) {
        const QString key = QString::fromLatin1(name);
        const bool secret = hidden.contains(key, Qt::CaseInsensitive);
        lines.append(
            QStringLiteral("    %1: %2").arg(key, secret ? QStringLiteral("(hidden)") : QString::fromLatin1(value)));
    }
    return QStringLiteral("{\n%1\n}").arg(lines.join(QLatin1Char('\n')));
}

QString RequestBuilder::requestUrlText(const KstvUrl& record, const RequestSettings& settings)
{
    QString url = record.getLinkUrlForTesting();
    if (url.size() >= 8 && url.startsWith(QLatin1String("feed://")))
        url = QStringLiteral("http://") + url.mid(7);
    // Only internal pages get the fragment parameter; images, PDFs, style sheets and scripts are
    // requested under their plain URL.
    if (settings.siteBuilder && !record.getIsImage() && !record.getIsPDF() && record.isInternal()) {
        const QString extension = pathExtension(url);
        if (extension != QLatin1String("css") && extension != QLatin1String("js"))
            url += url.endsWith(QLatin1Char('/')) ? QStringLiteral("?_escaped_fragment_=")
                                                  : QStringLiteral("/?_escaped_fragment_=");
    }
    // An ampersand is escaped only before the first question mark, because after it the sign
    // separates parameters: "/a&b?x=1&y=2" becomes "/a%26b?x=1&y=2". The search comes after the
    // step above, which may have added the question mark.
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    if (query < 0)
        return url.replace(QLatin1Char('&'), QLatin1String("%26"));
    QString before = url.left(query);
    return before.replace(QLatin1Char('&'), QLatin1String("%26")) + url.mid(query);
}

RequestBuilder::Built RequestBuilder::build(const KstvUrl& record, const RequestSettings& settings, bool retry,
    const KstvFormFieldParser* loginPage, const KstvUrlRules& rules)
{
    Built built;
    built.retry = retry;
    if (Log::enabled(3))
        Log::line(3, QStringLiteral("getting server response for %1").arg(record.getLinkUrlForTesting()));

    const UrlStrings::Compatibility compatibility = UrlStrings::compatibilityFor(rules.compatibilityMapping);
    const QString text = requestUrlText(record, settings);
    std::optional<Url> url = Url::parse(text);
    // The fallback encodes the record's own link text, so the changes made by requestUrlText are
    // not in it. If this fails too, the unparsed text is used as it is.
    if (!url || !url->isAbsolute())
        url = Url::parse(UrlStrings::encodedURLString(record.getLinkUrlForTesting(), compatibility));
    QString urlText = url ? url->absoluteString() : text;

    const bool isFile = url && url->scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    bool addedFileName = false;
    if (isFile) {
        const QString localPath = QUrl(urlText).toLocalFile();
        QFileInfo info(localPath);
        // A folder has no content to fetch, so the default file name is added, with exactly one
        // slash put in if the URL lacks it. A path that does not exist is left unchanged.
        if (info.exists() && info.isDir()) {
            QString name = settings.defaultLocalFileName.trimmed();
            QString joined = urlText;
            if (!joined.endsWith(QLatin1Char('/')))
                joined += QLatin1Char('/');
            joined += name;
            Log::line(1,
                QStringLiteral("url %1 is a local url which is a directory. Adding default filename making %2")
                    .arg(text, joined));
            urlText = joined;
            addedFileName = true;
        }
    }
    built.pageUrl = urlText;

    const FixedHeaders& fixed = fixedHeaders();
    UrlRequest& request = built.request;
    request = UrlRequest(urlText, settings.timeoutSeconds);
    request.setMaximumBodyBytes(settings.maximumBodyBytes);
    // Reading local files is enabled only for a request whose own URL has the file scheme.
    request.setAllowsFileUrls(isFile);
    // The fixed headers, the referer, the host and up to three of the site's own.
    request.reserveHeaders(10);
    request.setHeader(fixed.accept, fixed.acceptValue);
    request.setHeader(fixed.cacheControl, fixed.cacheControlValue);
    // Tests for null, not for empty: an agent set to an empty text is still sent as a header.
    if (!settings.userAgent.isNull())
        request.setHeader(fixed.userAgent, userAgentBytes(settings.userAgent));
    // Comes after the configured agent so that the desktop one is set last. The fragment is looked
    // for in the whole URL text, the query included.
    for (const QString& host : browserOnlyHosts) {
        if (text.contains(host, Qt::CaseInsensitive))
            request.setHeader(fixed.userAgent, fixed.desktopAgent);
    }
    // A retry swaps the agent only when the configured one contains one of these two names;
    // another agent is kept.
    if (retry
        && (settings.userAgent.contains(QLatin1String("Tarvelin"), Qt::CaseInsensitive)
            || settings.userAgent.contains(QLatin1String("Googlebot"), Qt::CaseInsensitive))) {
        request.setHeader(fixed.userAgent, fixed.desktopAgent);
        Log::line(1,
            QStringLiteral("link %1 gave error, retrying with cookies, also using querystring of a real browser")
                .arg(record.getActualLinkUrl()));
    }
    request.setHeader(fixed.acceptEncoding, fixed.acceptEncodingValue);
    request.setHeader(fixed.connection, fixed.connectionValue);

    QString referer;
    if (const KstvUrl* parent = record.getLastOnPageUrl())
        referer = parent->getLinkUrlForTesting();
    const QString redirect = record.getRedir();
    // A redirect takes precedence over the parent page. When the redirect target is the very URL
    // being requested, the record's getLinkUrl() is used instead, so that the request does not
    // name itself as its referer.
    if (!redirect.isEmpty())
        referer = redirect == text ? record.getLinkUrl() : redirect;
    if (!referer.isEmpty())
        request.setHeader(fixed.referer, refererBytes(referer, compatibility));
    // A file URL has no server to name, so it gets no Host.
    if (!isFile)
        request.setHeader(fixed.host, hostBytes(url && !addedFileName ? hostHeader(*url) : hostHeader(urlText)));

    // A retry handles cookies even when the setting is off, since a page may have failed for lack
    // of them.
    request.setHandlesCookies(retry || settings.handleCookies);
    // Certificates are only waived for the site itself, never for the hosts it links to.
    request.setTrustsInvalidCertificate(settings.trustInvalidCertificate && record.isInternal());

    // Custom headers may carry keys or tokens of the site: other hosts never see them.
    if (record.isInternal()) {
        for (const auto& [name, value] : settings.customHeaders) {
            if (!name.isEmpty())
                request.setHeader(name.toUtf8(), value.toUtf8());
        }
    }

    // With authentication on, the HEAD rules in the other branch are skipped for every record, not
    // just for the starting point. Whatever is not the login post then keeps the request's default
    // method.
    if (settings.attemptAuthenticate) {
        // A password and the name of its field are both required; the user name is optional, for
        // forms that ask only for a password.
        if (record.isStartingPoint() && record.isInternal() && !settings.password.isEmpty()
            && !settings.passwordField.isEmpty()) {
            built.loginPost = true;
            QList<QPair<QString, QString>> fields;
            if (!settings.userNameField.isEmpty())
                fields.append({ settings.userNameField, settings.userName });
            fields.append({ settings.passwordField, settings.password });
            for (const auto& [name, value] : settings.customPostFields) {
                if (!name.isEmpty())
                    fields.append({ name, value });
            }
            // Tells the caller to get the login page and call build again with its parser. The
            // request built here does not yet hold the hidden fields.
            if (settings.securityToken && !loginPage)
                built.needsLoginPage = true;
            if (loginPage) {
                // The map keeps one value per name, the last one found, and sorts by name: b=1,
                // a=2, b=3 are sent as a=2, b=3. Hidden fields without a name or a value are left
                // out.
                QMap<QString, QString> hidden;
                for (const QVariant& entry : loginPage->getCollection()) {
                    const QVariantMap field = entry.toMap();
                    const QString name = field.value(QStringLiteral("name")).toString();
                    const QString value = field.value(QStringLiteral("value")).toString();
                    if (field.value(QStringLiteral("hidden")).toBool() && !name.isEmpty() && !value.isEmpty())
                        hidden.insert(name, value);
                }
                for (auto it = hidden.cbegin(); it != hidden.cend(); ++it)
                    fields.append({ it.key(), it.value() });
                request.setUrl(loginPage->loginPostUrl(urlText));
            }
            // Takes the place of the values set earlier: the post is referred by the login page
            // itself. Host is worked out after setUrl, because the form's action may lie on
            // another host.
            request.setHeader("Referer", urlText.toUtf8());
            request.setHeader("Host", hostHeader(request.url()).toUtf8());
            const QByteArray body = formEncode(fields);
            request.setMethod("POST");
            request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
            // The length is that of the encoded bytes, not of the typed text: a single "é" is sent
            // as "%C3%A9" and counts 6.
            request.setHeader("Content-Length", QByteArray::number(body.size()));
            request.setBody(body);
        }
    } else if (!settings.alwaysUseGET && !retry) {
        // The first rule that fits decides. An internal URL without an extension is taken to be a
        // page and is fetched whole, even in a scan started from XML. Of the rest, "/a.html" on an
        // external host gets HEAD unless checkSoft404 is on, while the same path on the site
        // itself gets HEAD only when the scan started from XML and the record is not XML. The
        // ".css?" test catches style sheets with a query, whose extension reads "css?v=2" and so
        // fails the plain comparison.
        const QString extension = pathExtension(text);
        bool head = false;
        if (extension.isEmpty() && record.isInternal())
            head = false;
        else if (record.getIsPDF() && !settings.parsePDFs)
            head = true;
        else if (isImageExtension(extension) && !settings.loadImages)
            head = true;
        else if (extension == QLatin1String("js") || extension == QLatin1String("css"))
            head = true;
        else if (isStaticFileExtension(extension))
            head = true;
        else if (text.contains(QLatin1String(".css?"), Qt::CaseInsensitive))
            head = true;
        else if (settings.checkSoft404 || record.isInternal())
            head = rules.startedFromXml && !record.isXML();
        else
            head = true;
        if (head) {
            // Made once and shared by later requests, which matters because this runs for each URL
            // checked.
            static const QByteArray headMethod = QByteArrayLiteral("HEAD");
            request.setMethod(headMethod);
            if (Log::enabled(3))
                Log::line(3, QStringLiteral("using HEAD request for %1").arg(record.getActualLinkUrl()));
        }
    }
    return built;
}
