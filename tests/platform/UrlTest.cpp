/*
 * Checks URL parsing and reference resolution against tables of expected text. Parsing yields an
 * optional that is empty for malformed input, and components come back exactly as spelled.
 * Resolution combines a base with a reference, removes dot segments, and either drops or keeps
 * parent segments that climb above the root. The last test ties the two together by parsing each
 * resolved URL again and comparing all its components.
 */
#include "platform/Url.h"

#include <gtest/gtest.h>

#include <span>
#include <tuple>

// Components are answered as written, nothing normalised.
TEST(Url, ParsesComponentsAsWritten)
{
    // The user info splits at its first colon, so "us%40er:p:w" gives user "us%40er" and password
    // "p:w". The escape is not decoded, the dot segments stay in the path, and neither scheme nor
    // host is lowercased.
    const std::optional<Url> url
        = Url::parse(QStringLiteral("HTTP://us%40er:p:w@Example.COM:8080/a/../b;c?q=1&r#frag"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->absoluteString(), QStringLiteral("HTTP://us%40er:p:w@Example.COM:8080/a/../b;c?q=1&r#frag"));
    EXPECT_EQ(url->scheme(), QStringLiteral("HTTP"));
    EXPECT_EQ(url->user(), QStringLiteral("us%40er"));
    EXPECT_EQ(url->password(), QStringLiteral("p:w"));
    EXPECT_EQ(url->host(), QStringLiteral("Example.COM"));
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), QStringLiteral("/a/../b;c"));
    EXPECT_EQ(url->query(), QStringLiteral("q=1&r"));
    EXPECT_EQ(url->fragment(), QStringLiteral("frag"));
    EXPECT_TRUE(url->isAbsolute());
}

// Each kind of URL splits where the standard says.
TEST(Url, ComponentTable)
{
    struct Case {
        const char* text;
        const char* scheme;
        bool authority;
        const char* host;
        int port; // -1: none
        const char* path;
        const char* query; // nullptr: none
        const char* fragment; // nullptr: none
    } const cases[] = {
        { "http://[::1]:81/x", "http", true, "[::1]", 81, "/x", nullptr, nullptr },
        { "http://a:/", "http", true, "a", -1, "/", nullptr, nullptr },
        { "http://a?b#", "http", true, "a", -1, "", "b", "" },
        { "file:///Users/me/x.html", "file", true, "", -1, "/Users/me/x.html", nullptr, nullptr },
        { "mailto:me@example.com", "mailto", false, "", -1, "me@example.com", nullptr, nullptr },
        { "../g?x=[]", nullptr, false, "", -1, "../g", "x=[]", nullptr },
        { "//cdn.example.com/s.js", nullptr, true, "cdn.example.com", -1, "/s.js", nullptr, nullptr },
        { "a_b:c/d", nullptr, false, "", -1, "a_b:c/d", nullptr, nullptr },
        { "#top", nullptr, false, "", -1, "", nullptr, "top" },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // Only the row "../g?x=[]" matches; "[::1]" does not contain the two brackets side by
        // side. The component columns of that row are not compared.
        if (QStringView(text).contains(u"[]")) {
            // Brackets outside an IP literal are not allowed.
            EXPECT_FALSE(Url::parse(text).has_value()) << c.text;
            continue;
        }
        const std::optional<Url> url = Url::parse(text);
        ASSERT_TRUE(url.has_value()) << c.text;
        // The has... checks carry the difference between absent and empty, because fromLatin1 of a
        // null pointer gives a null string, which compares equal to an empty one.
        EXPECT_EQ(url->hasScheme(), c.scheme != nullptr) << c.text;
        EXPECT_EQ(url->scheme(), QString::fromLatin1(c.scheme)) << c.text;
        EXPECT_EQ(url->hasAuthority(), c.authority) << c.text;
        EXPECT_EQ(url->host(), QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(url->port().value_or(-1), c.port) << c.text;
        EXPECT_EQ(url->path(), QString::fromLatin1(c.path)) << c.text;
        EXPECT_EQ(url->hasQuery(), c.query != nullptr) << c.text;
        EXPECT_EQ(url->query(), QString::fromLatin1(c.query)) << c.text;
        EXPECT_EQ(url->hasFragment(), c.fragment != nullptr) << c.text;
        EXPECT_EQ(url->fragment(), QString::fromLatin1(c.fragment)) << c.text;
        EXPECT_EQ(url->absoluteString(), text);
    }
}

// Text that may not stand in a URL unescaped makes no URL.
TEST(Url, RejectsMalformedText)
{
    // Each entry breaks one rule: empty text, raw spaces, tabs or non-ASCII letters, incomplete or
    // non-hex escapes, a second "#", brackets outside a host, other forbidden characters, a port
    // above 65535 or with a letter in it, a second "@", and IP literals that are unclosed or
    // followed by stray text.
    const char* const bad[] = {
        "",
        "http://a b/",
        " http://a/",
        "http://a/\tb",
        "http://b\u00FCcher.de/",
        "http://a/\u00FC",
        "http://a/%zz",
        "http://a/%2",
        "http://a/b#c#d",
        "http://a/b[1]",
        "http://a/\"q\"",
        "http://a/{x}",
        "http://a/b|c",
        "http://a/b\\c",
        "http://a:99999/",
        "http://a:8x/",
        "http://u@v@a/",
        "http://[::1/",
        "http://[::1]x/",
    };
    for (const char* text : bad)
        EXPECT_FALSE(Url::parse(QString::fromUtf8(text)).has_value()) << text;
}

namespace {

// A reference and the full text expected after resolving it against the base of the test that
// reads the table.
struct Resolution {
    const char* reference;
    const char* target;
};

// RFC 3986 section 5.4.1.
const Resolution normalExamples[] = {
    { "g:h", "g:h" },
    { "g", "http://a/b/c/g" },
    { "./g", "http://a/b/c/g" },
    { "g/", "http://a/b/c/g/" },
    { "/g", "http://a/g" },
    { "//g", "http://g" },
    { "?y", "http://a/b/c/d;p?y" },
    { "g?y", "http://a/b/c/g?y" },
    { "#s", "http://a/b/c/d;p?q#s" },
    { "g#s", "http://a/b/c/g#s" },
    { "g?y#s", "http://a/b/c/g?y#s" },
    { ";x", "http://a/b/c/;x" },
    { "g;x", "http://a/b/c/g;x" },
    { "g;x?y#s", "http://a/b/c/g;x?y#s" },
    { "", "http://a/b/c/d;p?q" },
    { ".", "http://a/b/c/" },
    { "./", "http://a/b/c/" },
    { "..", "http://a/b/" },
    { "../", "http://a/b/" },
    { "../g", "http://a/b/g" },
    { "../..", "http://a/" },
    { "../../", "http://a/" },
    { "../../g", "http://a/g" },
};

// RFC 3986 section 5.4.2 (with the strict reading of "http:g").
const Resolution abnormalExamples[] = {
    { "../../../g", "http://a/g" },
    { "../../../../g", "http://a/g" },
    { "/./g", "http://a/g" },
    { "/../g", "http://a/g" },
    { "g.", "http://a/b/c/g." },
    { ".g", "http://a/b/c/.g" },
    { "g..", "http://a/b/c/g.." },
    { "..g", "http://a/b/c/..g" },
    { "./../g", "http://a/b/g" },
    { "./g/.", "http://a/b/c/g/" },
    { "g/./h", "http://a/b/c/g/h" },
    { "g/../h", "http://a/b/c/h" },
    { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
    { "g;x=1/../y", "http://a/b/c/y" },
    { "g?y/./x", "http://a/b/c/g?y/./x" },
    { "g?y/../x", "http://a/b/c/g?y/../x" },
    { "g#s/./x", "http://a/b/c/g#s/./x" },
    { "g#s/../x", "http://a/b/c/g#s/../x" },
    { "http:g", "http:g" },
};

} // namespace

// The standard's resolution examples, normal and abnormal.
TEST(Url, ResolvesStandardExamples)
{
    // The last segment "d;p" is replaced by a relative path, so references start from "/b/c/". For
    // example "../g" becomes "/b/c/../g" and then "/b/g", while "?y" keeps the path and replaces
    // only the query.
    const std::optional<Url> base = Url::parse(QStringLiteral("http://a/b/c/d;p?q"));
    ASSERT_TRUE(base.has_value());
    // The two arrays differ in length and therefore in type; viewing both as spans lets one loop
    // walk them.
    for (std::span<const Resolution> table :
        { std::span<const Resolution>(normalExamples), std::span<const Resolution>(abnormalExamples) }) {
        for (const Resolution& r : table) {
            const std::optional<Url> target = Url::resolve(QString::fromLatin1(r.reference), base);
            ASSERT_TRUE(target.has_value()) << r.reference;
            EXPECT_EQ(target->absoluteString(), QString::fromLatin1(r.target)) << r.reference;
        }
    }
}

// Asked to, resolution shows a link that climbs above the root instead of silently clamping it.
TEST(Url, KeepsExcessParentSegmentsWhenAsked)
{
    const Url base = *Url::parse(QStringLiteral("http://a/b/c/d;p?q"));
    // From "/b/c/", two ".." reach the root and only further ones are surplus. "../../../g"
    // therefore keeps one, "../../g" keeps none, and in "../../../g/../h" the later ".." still
    // cancels "g" while the surplus one remains.
    const struct {
        const char* reference;
        const char* target;
    } cases[] = {
        { "../../../g", "http://a/../g" },
        { "../../../../g", "http://a/../../g" },
        { "/../g", "http://a/../g" },
        { "../../g", "http://a/g" },
        { "../../../g/../h", "http://a/../h" },
    };
    for (const auto& c : cases) {
        const std::optional<Url> target
            = base.resolved(QString::fromLatin1(c.reference), Url::ExcessParentSegments::Keep);
        ASSERT_TRUE(target.has_value()) << c.reference;
        EXPECT_EQ(target->absoluteString(), QString::fromLatin1(c.target)) << c.reference;
    }
}

// Resolution keeps what it copies as written and fails only on a malformed reference.
TEST(Url, ResolutionEdges)
{
    const Url base = *Url::parse(QStringLiteral("https://u:p@Example.com:8443/dir/page.html#top"));
    EXPECT_EQ(base.resolved(QStringLiteral("x%20y.html"))->absoluteString(),
        QStringLiteral("https://u:p@Example.com:8443/dir/x%20y.html"));
    // An empty reference gives the base back with its query, if any, but without its fragment,
    // here "#top".
    EXPECT_EQ(base.resolved(QStringLiteral(""))->absoluteString(),
        QStringLiteral("https://u:p@Example.com:8443/dir/page.html"));
    // A reference with its own scheme takes nothing from the base, and no "/" is added for its
    // empty path.
    EXPECT_EQ(base.resolved(QStringLiteral("HTTP://Other.COM"))->absoluteString(), QStringLiteral("HTTP://Other.COM"));
    // Only the scheme is inherited here; the base's user info and port go with its authority. Dot
    // segments are removed from the reference's path as well.
    EXPECT_EQ(base.resolved(QStringLiteral("//cdn.example.com/a/./b"))->absoluteString(),
        QStringLiteral("https://cdn.example.com/a/b"));
    EXPECT_FALSE(base.resolved(QStringLiteral("a b.html")).has_value());

    // A base with an authority and an empty path has no directory to merge with, so a "/" has to
    // be put in; otherwise the name would run into the host as "example.compage.html".
    const Url hostOnly = *Url::parse(QStringLiteral("http://example.com"));
    EXPECT_EQ(hostOnly.resolved(QStringLiteral("page.html"))->absoluteString(),
        QStringLiteral("http://example.com/page.html"));
    EXPECT_EQ(hostOnly.resolved(QStringLiteral("page.html"))->host(), QStringLiteral("example.com"));

    // Without a base, the reference stands alone and may stay relative.
    EXPECT_EQ(Url::resolve(QStringLiteral("g"), std::nullopt)->absoluteString(), QStringLiteral("g"));
    EXPECT_EQ(base.withoutFragment().absoluteString(), QStringLiteral("https://u:p@Example.com:8443/dir/page.html"));
}

// A resolved URL answers the same components as its own text parsed afresh, whichever parts
// came from the base and which from the reference.
TEST(Url, ResolvedComponentsMatchAFreshParse)
{
    // The bases vary in which parts they have: an empty user and empty port ("@host:"), an IP
    // literal, no path, a query without a path, a scheme without an authority, a path without a
    // leading slash, and no scheme at all.
    const char* const bases[] = {
        "http://a/b/c/d;p?q#f",
        "https://u:p@Example.com:8443/dir/page.html",
        "http://@host:/x",
        "http://[::1]:8080/a/",
        "http://example.com",
        "http://example.com?q",
        "foo:/a/b",
        "mailto:someone@site.test",
        "a/b/c",
    };
    // Some of these can produce text that reads differently when parsed again. "..//g" against
    // "foo:/a/b" merges to "/a/..//g" and reduces to "//g", which straight after "foo:" would be
    // taken for a host. "a:b" has a scheme, while "./a:b" is a path.
    const char* const references[] = {
        "g",
        "./g/../h",
        "../../../g",
        "/g?y#s",
        "//other:1/p/./q?",
        "?y",
        "#s",
        "#",
        "?",
        "g:h",
        "HTTP://x.test/a/../b",
        "g;x=1/../y",
        "..//g",
        "x%20y.html",
        "//u@h",
        "a:b",
        "./a:b",
        ".",
    };
    for (const char* baseText : bases) {
        const Url base = *Url::parse(QString::fromLatin1(baseText));
        for (const char* reference : references) {
            for (Url::ExcessParentSegments excess :
                { Url::ExcessParentSegments::Drop, Url::ExcessParentSegments::Keep }) {
                const std::optional<Url> resolved = base.resolved(QString::fromLatin1(reference), excess);
                ASSERT_TRUE(resolved.has_value()) << baseText << " + " << reference;
                const std::optional<Url> fresh = Url::parse(resolved->absoluteString());
                ASSERT_TRUE(fresh.has_value()) << baseText << " + " << reference;
                // The tuple includes the has... answers, so a component that is empty in one URL
                // and absent in the other counts as a difference.
                const auto components = [](const Url& url) {
                    return std::make_tuple(url.hasScheme(), url.scheme(), url.hasAuthority(), url.hasUser(), url.user(),
                        url.hasPassword(), url.password(), url.host(), url.port(), url.path(), url.hasQuery(),
                        url.query(), url.hasFragment(), url.fragment());
                };
                // The tuple comparison gives only true or false, so the message supplies the
                // inputs and the resolved text.
                EXPECT_TRUE(components(*resolved) == components(*fresh))
                    << baseText << " + " << reference << " -> " << resolved->absoluteString().toStdString();
            }
        }
    }
}
