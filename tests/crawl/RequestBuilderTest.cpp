/*
 * Checks how one crawl record plus the scan's settings becomes an HTTP request, without running a
 * server or sending anything. A test makes a Record, adjusts a copy of the blank settings, passes
 * both to RequestBuilder and reads back the method, URL, headers or body. Two optional arguments
 * steer the result further: the URL rules of the scan and a parsed login page. For a repeated
 * request, prepareRecord comes first: it clears the old answer from the record and tells whether
 * to build a retry.
 */
#include "crawl/RequestBuilder.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "model/ModelSettings.h"
#include "parse/KstvFormFieldParser.h"

#include <gtest/gtest.h>

namespace {

// Owns the KstvUrl that build reads. Whether the link is internal is stated by the test, since no
// scan is there to decide it, and many expectations below hinge on that flag.
struct Record {
    KstvUrl url;
    Record(const QString& link, bool internal)
    {
        url.setLinkUrlTrimQuery(link, false);
        url.setIsInternal(internal);
    }
};

// Three blank slots for headers and three for post fields, so a test can overwrite one by index. A
// blank slot must add nothing to the request: the exact header list and login body expected
// further down leave no room for one.
RequestSettings plainSettings()
{
    RequestSettings settings;
    settings.userAgent = QStringLiteral("Tarvelin/1.0");
    settings.customHeaders = { { {}, {} }, { {}, {} }, { {}, {} } };
    settings.customPostFields = settings.customHeaders;
    return settings;
}

} // namespace

// The method follows the table of rules: pages GET, files and external links HEAD; under a scan
// that started from an XML file (a sitemap) only further XML files are read.
TEST(RequestBuilder, ChoosesMethodByKindOfUrl)
{
    struct Case {
        const char* url;
        bool internal;
        bool soft404;
        bool loadImages;
        const char* method;
        // Last and defaulted, so rows that leave it out describe a scan that did not start from an
        // XML file.
        bool xmlStart = false;
    } cases[] = {
        { "http://127.0.0.1/page", true, false, false, "GET" },
        { "http://127.0.0.1/", true, false, false, "GET" },
        { "http://other.example/page", false, false, false, "HEAD" },
        { "http://other.example/page", false, true, false, "GET" },
        { "http://127.0.0.1/style.css?v=1", true, false, false, "HEAD" },
        { "http://127.0.0.1/app.js", true, false, false, "HEAD" },
        { "http://127.0.0.1/font.woff2", true, false, false, "HEAD" },
        { "http://127.0.0.1/pic.PNG", true, false, true, "GET" },
        { "http://127.0.0.1/pic.PNG", true, false, false, "HEAD" },
        { "http://127.0.0.1/page.html", true, false, false, "HEAD", true },
        { "http://127.0.0.1/more.xml", true, false, false, "GET", true },
        { "http://127.0.0.1/list.xml?page=2", true, false, false, "GET", true },
        { "http://other.example/page", false, true, false, "HEAD", true },
    };
    // Rules and settings are made afresh for each row, so no flag leaks into the next. The rows
    // also fix which rule wins: a query does not hide the extension (style.css?v=1 is still HEAD),
    // PNG in capitals counts as an image, and the soft 404 check turns an external HEAD into GET
    // except under an XML start, where the last row stays HEAD.
    for (const Case& c : cases) {
        Record record(QString::fromLatin1(c.url), c.internal);
        KstvUrlRules rules;
        rules.startedFromXml = c.xmlStart;
        RequestSettings settings = plainSettings();
        settings.checkSoft404 = c.soft404;
        settings.loadImages = c.loadImages;
        const auto built = RequestBuilder::build(record.url, settings, false, nullptr, rules);
        EXPECT_EQ(built.request.method(), QByteArray(c.method)) << c.url;
    }
}

// With form login every request is a GET, and only the starting page posts the login.
TEST(RequestBuilder, FormLoginPostsFromStartOnlyEscapingEveryField)
{
    RequestSettings settings = plainSettings();
    settings.attemptAuthenticate = true;
    settings.userNameField = QStringLiteral("user");
    settings.passwordField = QStringLiteral("pass");
    // The name and password contain characters that would break a form body if sent raw: "&" and
    // "=" would split the field, and "+" would be read back as a space.
    settings.userName = QStringLiteral("a+b@c.d");
    settings.password = QStringLiteral("p&ss=wörd x");
    settings.customPostFields[1] = { QStringLiteral("remember me"), QStringLiteral("1") };

    Record start(QStringLiteral("http://127.0.0.1:8080/login"), true);
    start.url.setIsStartingPoint(true);
    const auto post = RequestBuilder::build(start.url, settings, false);
    EXPECT_EQ(post.request.method(), QByteArray("POST"));
    // Login fields come first, then the custom field, whose name is escaped too. In the password
    // "&" becomes %26, "=" becomes %3D, "ö" becomes its two UTF-8 bytes %C3%B6 and the space
    // becomes "+".
    EXPECT_EQ(post.request.body(), QByteArray("user=a%2Bb%40c.d&pass=p%26ss%3Dw%C3%B6rd+x&remember+me=1"));
    EXPECT_EQ(post.request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    // The length counts the escaped bytes, 56 here, not the characters typed into the settings.
    EXPECT_EQ(post.request.header("Content-Length"), QByteArray::number(post.request.body().size()));

    // With plain settings an internal stylesheet is asked for with HEAD, so GET here comes from
    // the login settings.
    Record sheet(QStringLiteral("http://127.0.0.1:8080/a.css"), true);
    EXPECT_EQ(RequestBuilder::build(sheet.url, settings, false).request.method(), QByteArray("GET"));

    // Without a password there is nothing to post: the starting page falls back to GET although
    // authentication is still switched on.
    settings.password.clear();
    EXPECT_EQ(RequestBuilder::build(start.url, settings, false).request.method(), QByteArray("GET"));
}

// The login form's action is followed only on the login page's own origin, never to http.
TEST(RequestBuilder, LoginActionStaysOnLoginPageOrigin)
{
    RequestSettings settings = plainSettings();
    settings.attemptAuthenticate = true;
    settings.securityToken = true;
    settings.passwordField = QStringLiteral("pass");
    settings.password = QStringLiteral("secret");
    Record start(QStringLiteral("https://site.example/login"), true);
    start.url.setIsStartingPoint(true);
    // A login with a token takes two builds. The first, given no page, reports that the login page
    // must be fetched; the second gets the parsed page and can fill in its hidden fields.
    EXPECT_TRUE(RequestBuilder::build(start.url, settings, false).needsLoginPage);

    // The second row differs from the login page in scheme alone, the third in host. Both fall
    // back to the login page's own URL, and the token is still posted there.
    const struct {
        const char* page;
        const char* expected;
    } cases[] = {
        { R"(<form action="/do-login"><input type="hidden" name="tok" value="t1"></form>)",
            "https://site.example/do-login" },
        { R"(<form action="http://site.example/do-login"><input type="hidden" name="tok" value="t1"></form>)",
            "https://site.example/login" },
        { R"(<form action="https://evil.example/steal"><input type="hidden" name="tok" value="t1"></form>)",
            "https://site.example/login" },
    };
    for (const auto& c : cases) {
        const auto page
            = KstvFormFieldParser::initWithData(QByteArray(c.page), QStringLiteral("https://site.example/login"));
        ASSERT_TRUE(page);
        const auto built = RequestBuilder::build(start.url, settings, false, page.get());
        EXPECT_EQ(built.request.url(), QString::fromLatin1(c.expected)) << c.page;
        EXPECT_EQ(built.request.body(), QByteArray("pass=secret&tok=t1"));
    }
}

// Headers: the built-in set in order, Host with its port, custom ones replacing built-ins but
// never sent to another host.
TEST(RequestBuilder, HeadersAndCustomHeadersOnlyForInternalHosts)
{
    RequestSettings settings = plainSettings();
    settings.customHeaders[0] = { QStringLiteral("Accept"), QStringLiteral("text/plain") };
    settings.customHeaders[2] = { QStringLiteral("X-Api-Key"), QStringLiteral("k3y") };

    Record internal(QStringLiteral("http://127.0.0.1:4567/p"), true);
    const UrlRequest request = RequestBuilder::build(internal.url, settings, false).request;
    // Looking headers up by name would not show their order or an extra one, so the names are
    // collected as they stand in the request.
    QList<QByteArray> names;
    for (const auto& header : request.headers())
        names.append(header.first);
    // The custom Accept takes the place of the built-in one at the front, while X-Api-Key, which
    // replaces nothing, goes to the end.
    EXPECT_EQ(names,
        (QList<QByteArray> {
            "Accept", "Cache-Control", "User-Agent", "Accept-Encoding", "Connection", "Host", "X-Api-Key" }));
    EXPECT_EQ(request.header("Accept"), QByteArray("text/plain"));
    EXPECT_EQ(request.header("Host"), QByteArray("127.0.0.1:4567"));
    EXPECT_EQ(request.header("Connection"), QByteArray("close"));
    EXPECT_FALSE(request.handlesCookies());

    Record external(QStringLiteral("http://other.example/p"), false);
    const UrlRequest out = RequestBuilder::build(external.url, settings, false).request;
    EXPECT_FALSE(out.hasHeader("X-Api-Key"));
    // Leaving out the custom Accept must bring the built-in value back, not drop the header.
    EXPECT_EQ(out.header("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));

    // The request holds both custom values, but the text for display must show neither, even where
    // a custom value replaced a built-in header.
    const QString shown = RequestBuilder::headersForDisplay(request, settings);
    EXPECT_FALSE(shown.contains(QLatin1String("k3y")));
    EXPECT_FALSE(shown.contains(QLatin1String("text/plain")));
}

// Trusting invalid certificates is for the scanned site only.
TEST(RequestBuilder, TrustsInvalidCertificatesOnlyForInternalUrls)
{
    RequestSettings settings = plainSettings();
    settings.trustInvalidCertificate = true;
    Record internal(QStringLiteral("https://site.example/"), true);
    Record external(QStringLiteral("https://other.example/"), false);
    EXPECT_TRUE(RequestBuilder::build(internal.url, settings, false).request.trustsInvalidCertificate());
    EXPECT_FALSE(RequestBuilder::build(external.url, settings, false).request.trustsInvalidCertificate());
}

// URL text: feed scheme, ampersands before the query, escaped-fragment suffix.
TEST(RequestBuilder, RewritesUrlText)
{
    // An ampersand is escaped in the path but kept in the query, where it separates parameters.
    // For the suffix, "/page" first gains a slash, "/dir/" does not get a second one, and a
    // stylesheet is left alone.
    const struct {
        const char* url;
        bool wix;
        const char* expected;
    } cases[] = {
        { "http://h.example/a&b?x=1&y=2", false, "http://h.example/a%26b?x=1&y=2" },
        { "http://h.example/a&b", false, "http://h.example/a%26b" },
        { "feed://h.example/rss", false, "http://h.example/rss" },
        { "http://h.example/dir/", true, "http://h.example/dir/?_escaped_fragment_=" },
        { "http://h.example/page", true, "http://h.example/page/?_escaped_fragment_=" },
        { "http://h.example/site.css", true, "http://h.example/site.css" },
    };
    for (const auto& c : cases) {
        Record record(QString::fromLatin1(c.url), true);
        RequestSettings settings = plainSettings();
        settings.siteBuilder = c.wix;
        EXPECT_EQ(RequestBuilder::requestUrlText(record.url, settings), QString::fromLatin1(c.expected)) << c.url;
    }
}

// A record that failed before is retried with GET, cookies and a browser's agent; a stale good
// status is cleared, a refresh hop is kept.
TEST(RequestBuilder, PreparesRetriesAndRepeats)
{
    Record failed(QStringLiteral("http://other.example/x.css"), false);
    failed.url.setStatusText(QStringLiteral("404 Not Found"));
    // True means the record had failed, which is the value build takes as its third argument. The
    // status must be empty afterwards, so the old 404 cannot pass for the new answer.
    ASSERT_TRUE(RequestBuilder::prepareRecord(failed.url, ModelSettings()));
    EXPECT_EQ(failed.url.getStatus(ModelSettings {}), QString());
    const UrlRequest retry = RequestBuilder::build(failed.url, plainSettings(), true).request;
    // The same kind of link, external and a stylesheet, would get HEAD on a first attempt.
    EXPECT_EQ(retry.method(), QByteArray("GET"));
    EXPECT_TRUE(retry.handlesCookies());
    EXPECT_EQ(retry.header("User-Agent"), RequestBuilder::desktopBrowserUserAgent.toUtf8());

    Record refreshed(QStringLiteral("http://h.example/a"), true);
    refreshed.url.addRedirWithStatusReason(
        QStringLiteral("http://h.example/b"), QStringLiteral("200"), KstvRedirectHop::RefreshHeader);
    refreshed.url.setStatusText(QStringLiteral("200 header field refresh"));
    // A good status gives false, so no retry is built. The hop stays because it was added as
    // RefreshHeader; the 301 hop below, added with 0, is dropped along with the final status.
    EXPECT_FALSE(RequestBuilder::prepareRecord(refreshed.url, ModelSettings()));
    EXPECT_EQ(refreshed.url.getRedirTable().size(), 1);

    Record good(QStringLiteral("http://h.example/a"), true);
    good.url.addRedirWithStatusReason(QStringLiteral("http://h.example/b"), QStringLiteral("301 Moved Permanently"), 0);
    good.url.setStatusText(QStringLiteral("200 OK"));
    EXPECT_FALSE(RequestBuilder::prepareRecord(good.url, ModelSettings()));
    EXPECT_TRUE(good.url.getRedirTable().isEmpty());
    EXPECT_EQ(good.url.getFinalStatus(), QString());
}

// The Host header leaves out only the scheme's own default port.
TEST(RequestBuilder, HostHeaderKeepsNonDefaultPorts)
{
    EXPECT_EQ(RequestBuilder::hostHeader(QStringLiteral("http://h.example/")), QStringLiteral("h.example"));
    EXPECT_EQ(RequestBuilder::hostHeader(QStringLiteral("http://h.example:80/")), QStringLiteral("h.example"));
    EXPECT_EQ(RequestBuilder::hostHeader(QStringLiteral("http://h.example:8080/")), QStringLiteral("h.example:8080"));
    EXPECT_EQ(RequestBuilder::hostHeader(QStringLiteral("https://h.example:443/")), QStringLiteral("h.example"));
    // Port 80 is the default of http, not https, so it has to stay: a bare name would mean 443 to
    // the server.
    EXPECT_EQ(RequestBuilder::hostHeader(QStringLiteral("https://h.example:80/")), QStringLiteral("h.example:80"));
}

// A host written in full-width letters is requested under its plain name only when the scan maps
// host names to their compatibility form.
TEST(RequestBuilder, HostMappingFollowsTheScan)
{
    // The two escapes are the full-width letters "e" and "x", whose compatibility form is plain
    // "ex".
    const QString link = QString::fromUtf8("http://\uFF45\uFF58.test/p");
    for (const bool mapping : { false, true }) {
        Record record(link, true);
        KstvUrlRules rules;
        rules.compatibilityMapping = mapping;
        const UrlRequest request = RequestBuilder::build(record.url, plainSettings(), false, nullptr, rules).request;
        // Comparing with the flag tests both directions: the plain name must appear with mapping
        // on and must not appear with it off.
        EXPECT_EQ(request.url() == QLatin1String("http://ex.test/p"), mapping) << qPrintable(request.url());
    }
}
