/*
 * Feeds Set-Cookie header values to a cookie jar and checks the Cookie header it would send for a
 * given URL. One test runs single cookies through a table of matching rules, the other follows one
 * jar through replacement, expiry, removal and clearing.
 */
#include "platform/CookieJar.h"

#include <gtest/gtest.h>

namespace {

// One cookie and one request. `setCookie` is the raw header value received from `setFrom`, and an
// empty `expectedHeader` means that no cookie is sent.
struct SendCase {
    const char* setFrom;
    const char* setCookie;
    const char* requestUrl;
    const char* expectedHeader;
};

} // namespace

// Domain, path, secure and host-only rules decide which requests carry a cookie.
TEST(CookieJar, MatchesDomainPathAndSecure)
{
    // Paths match by whole segments, so /docs covers /docs/x but not /docsearch. The Domain
    // attribute is compared without regard to case or a leading dot.
    const SendCase cases[] = {
        { "http://example.com/a/b", "k=v", "http://example.com/a/c", "k=v" },
        { "http://example.com/a/b", "k=v", "http://example.com/other", "" }, // default path is /a
        { "http://example.com/a/b", "k=v", "http://www.example.com/a/c", "" }, // host-only
        { "http://example.com/", "k=v; Domain=example.com", "http://www.example.com/", "k=v" },
        { "http://example.com/", "k=v; Domain=.EXAMPLE.com", "http://a.b.example.com/", "k=v" },
        { "http://example.com/", "k=v; Domain=other.com", "http://other.com/", "" }, // foreign domain rejected
        { "http://www.example.com/", "k=v; Domain=com", "http://example.com/", "" }, // top-level domain rejected
        { "http://example.com/", "k=v; Path=/docs", "http://example.com/docs/x", "k=v" },
        { "http://example.com/", "k=v; Path=/docs", "http://example.com/docsearch", "" },
        { "https://example.com/", "k=v; Secure", "http://example.com/", "" },
        { "https://example.com/", "k=v; Secure", "https://example.com/", "k=v" },
        { "http://example.com/", "k=v; Secure", "https://example.com/", "" }, // secure from http refused
        { "http://example.com/", "k=v; Max-Age=0", "http://example.com/", "" },
        { "http://example.com/", "k=v; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "http://example.com/", "" },
        { "http://example.com/", "k=v; Expires=Wed, 21 Oct 2099 07:28:00 GMT", "http://example.com/", "k=v" },
        { "http://example.com/", "=novalue", "http://example.com/", "" },
        { "http://127.0.0.1:8080/", "k=v", "http://127.0.0.1:9090/", "k=v" }, // ports share cookies
    };
    for (const SendCase& c : cases) {
        // A new jar for each row keeps a cookie from one case out of the next.
        CookieJar jar;
        jar.storeFromHeader(QUrl(QString::fromLatin1(c.setFrom)), c.setCookie);
        EXPECT_EQ(jar.cookieHeaderFor(QUrl(QString::fromLatin1(c.requestUrl))), QByteArray(c.expectedHeader))
            << c.setFrom << " | " << c.setCookie << " -> " << c.requestUrl;
    }
}

// A cookie with the same name, domain and path replaces the old one; an expired one deletes it;
// longer paths are sent first.
TEST(CookieJar, ReplacesDeletesAndOrders)
{
    CookieJar jar;
    const QUrl site(QStringLiteral("http://example.com/docs/page"));
    jar.storeFromHeader(site, "a=1; Path=/");
    jar.storeFromHeader(site, "b=2; Path=/docs");
    jar.storeFromHeader(site, "a=3; Path=/");
    // `b` was stored after `a` but goes first, because /docs is longer than /. The second `a` took
    // the place of the first, which leaves two cookies.
    EXPECT_EQ(jar.cookieHeaderFor(site), "b=2; a=3");
    EXPECT_EQ(jar.allCookies().size(), 2);

    // A negative Max-Age has already expired, so the cookie with this name, domain and path goes
    // and the value "gone" is not kept.
    jar.storeFromHeader(site, "b=gone; Path=/docs; Max-Age=-1");
    EXPECT_EQ(jar.cookieHeaderFor(site), "a=3");

    const Cookie remaining = jar.allCookies().value(0);
    // No Domain attribute was sent, so the domain is the host of the URL.
    EXPECT_EQ(remaining.domain, QStringLiteral("example.com"));
    EXPECT_TRUE(remaining.isSession());
    EXPECT_TRUE(jar.remove(remaining));
    EXPECT_TRUE(jar.allCookies().isEmpty());

    jar.storeFromHeader(site, "c=1; Max-Age=3600");
    // Max-Age gives the cookie an expiry time, and that makes it more than a session cookie.
    EXPECT_FALSE(jar.allCookies().value(0).isSession());
    jar.clear();
    EXPECT_EQ(jar.cookieHeaderFor(site), "");
}
