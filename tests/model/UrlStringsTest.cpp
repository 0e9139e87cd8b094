#include "model/UrlStrings.h"

#include "model/KstvUrl.h"

#include <gtest/gtest.h>

#include <random>

using UrlStrings::Compatibility;

namespace {

UrlStrings::UrlParts parts(const char* scheme, const char* delim, const char* host, const char* path,
    std::optional<QString> username = std::nullopt, std::optional<QString> password = std::nullopt,
    std::optional<QString> fragment = std::nullopt)
{
    return UrlStrings::UrlParts { QString::fromUtf8(scheme), QString::fromUtf8(delim), QString::fromUtf8(host),
        QString::fromUtf8(path), std::move(username), std::move(password), std::move(fragment) };
}

} // namespace

// How people's URL texts split into the pieces the wire and display forms are built from.
TEST(UrlStrings, URLParts)
{
    struct Case {
        const char* url;
        UrlStrings::UrlParts expected;
    } const cases[] = {
        { "http://user:pw:extra@host.com:8080/a b/c?q=1#frag",
            parts("http", "://", "host.com:8080", "/a b/c?q=1", QStringLiteral("user"), QStringLiteral("pw"),
                QStringLiteral("frag")) },
        { "http://u@first@second/p", parts("http", "://", "first", "/p", QStringLiteral("u")) },
        { "example.com", parts("", "", "example.com", "") },
        { "/path/x", parts("", "", "", "/path/x") },
        { "http://host/p#", parts("http", "://", "host", "/p") },
        { "http://host#top", parts("http", "://", "host", "", std::nullopt, std::nullopt, QStringLiteral("top")) },
        { "http://host?q", parts("http", "://", "host", "?q") },
        { "http://", parts("http", "://", "", "") },
        { "  http:// host/x#f\nrest",
            parts("http", "://", "host", "/x", std::nullopt, std::nullopt, QStringLiteral("f")) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlStrings::URLParts(QString::fromUtf8(c.url), Compatibility::Off), c.expected) << c.url;
}

// Paths keep existing escapes and the query; everything else unsafe is escaped.
TEST(UrlStrings, EncodedPath)
{
    EXPECT_EQ(UrlStrings::encodedPath(u"/a b/%41.html?x=1;y"), QStringLiteral("/a%20b/%41.html?x=1%3By"));
    EXPECT_EQ(UrlStrings::encodedPath(QString::fromUtf8("/\u00FC\"<>[\\]^`{|}")),
        QStringLiteral("/%C3%BC%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"));
}

// The wire form: ASCII host, escaped user information, path, query and fragment.
TEST(UrlStrings, EncodedURLString)
{
    struct Case {
        const char* url;
        const char* wire;
    } const cases[] = {
        { "http://www.b\u00FCcher.de/stra\u00DFe?q=\u00E4#teil 2",
            "http://www.xn--bcher-kva.de/stra%C3%9Fe?q=%C3%A4#teil%202" },
        { "http://M\u00DCNCHEN.de/", "http://xn--mnchen-3ya.de/" },
        { "http://b\u00FCcher:8080/", "http://xn--bcher-kva:8080/" },
        { "http://us er:p w@host/", "http://us%20er:p%20w@host/" },
        { "http://u:p%40ss@host/", "http://u:p%40ss@host/" },
        { "http://u:100%@host/", "http://u:100%25@host/" },
        { "http://example.com/page#", "http://example.com/page" },
        { "https://Example.COM/Path/x.html", "https://Example.COM/Path/x.html" },
        { "example.com", "example.com" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlStrings::encodedURLString(QString::fromUtf8(c.url), Compatibility::Off), QString::fromUtf8(c.wire))
            << c.url;
}

// The display form: Unicode host, unescaped path; nothing is lost when a piece does not decode.
TEST(UrlStrings, DecodedURLString)
{
    struct Case {
        const char* url;
        const char* display;
    } const cases[] = {
        { "http://www.xn--bcher-kva.de/stra%C3%9Fe?q=%C3%A4#teil%202",
            "http://www.b\u00FCcher.de/stra\u00DFe?q=\u00E4#teil 2" },
        { "http://host/bad%C3/x", "http://host/bad%C3/x" },
        { "http://xn--bcher-kva:8080/", "http://b\u00FCcher:8080/" },
        { "http://xn--ab!c.example.com/", "http://xn--ab!c.example.com/" },
        { "http://user:secret@host/", "http://user:***@host/" },
        { "http://us%20er@host/", "http://us er@host/" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlStrings::decodedURLString(
                      QString::fromUtf8(c.url), UrlStrings::PasswordDisplay::Masked, Compatibility::Off),
            QString::fromUtf8(c.display))
            << c.url;

    // Only the display masks the password: the wire form and an explicit request keep it.
    EXPECT_EQ(UrlStrings::decodedURLString(QStringLiteral("http://user:se%20cret@host/"),
                  UrlStrings::PasswordDisplay::Shown, Compatibility::Off),
        QStringLiteral("http://user:se cret@host/"));
    EXPECT_EQ(UrlStrings::encodedURLString(QStringLiteral("http://user:secret@host/"), Compatibility::Off),
        QStringLiteral("http://user:secret@host/"));
}

// Texts taken as shown as written skip the split; they must be exactly those the split
// would give back unchanged. Near misses on each side, then random printable ASCII.
TEST(UrlStrings, DisplaysAsWrittenOnlyWhenTheSplitKeepsTheText)
{
    const auto general = [](const QString& text) {
        return UrlStrings::decodedURLStringFromParts(
            UrlStrings::URLParts(text, Compatibility::Off), UrlStrings::PasswordDisplay::Shown);
    };
    struct Case {
        const char* url;
        bool asWritten;
    } const cases[] = {
        { "http://example.com/a/b.html?x=1&y=2#top", true },
        { "http://example.com:8080/", true },
        { "mailto:someone", true },
        { "example.com", true },
        { "//host/p", true },
        { "http://x#a", true },
        { "http://example.com/page#", false },
        { "http://example.com/%41", false },
        { "http://user@host/", false },
        { "http://u:p@host/", false },
        { "http://XN--bcher-kva.de/", false },
        { "http://a.xn--p1ai/", false },
        { "http://host/a b", false },
        { " http://host/", false },
        { "http://host/\tx", false },
        { "http://host/\u00e4", false },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.url);
        EXPECT_EQ(UrlStrings::displaysAsWritten(text), c.asWritten) << c.url;
        if (c.asWritten) {
            EXPECT_EQ(general(text), text) << c.url;
        }
        EXPECT_EQ(
            UrlStrings::decodedURLString(text, UrlStrings::PasswordDisplay::Shown, Compatibility::Off), general(text))
            << c.url;
    }

    // Random texts over the characters that matter to the split, plus ordinary ones.
    const char alphabet[] = "htp:/.#?@%-xnXN 19aZ&=~";
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 2);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text.append(QLatin1Char(alphabet[pick(random)]));
        if (round % 2 == 0)
            text.prepend(QLatin1String("http://"));
        EXPECT_EQ(
            UrlStrings::decodedURLString(text, UrlStrings::PasswordDisplay::Shown, Compatibility::Off), general(text))
            << qPrintable(text);
        if (UrlStrings::displaysAsWritten(text)) {
            ASSERT_EQ(general(text), text) << qPrintable(text);
        }
    }
}

// A Unicode URL survives the way to the wire and back.
TEST(UrlStrings, WireAndDisplayRoundTrip)
{
    for (const char* text : { "http://b\u00FCcher.de/stra\u00DFe/a b.html?q=\u00E4&x=1#k\u00FC",
             "https://\u4F8B\u3048.jp/\u30C6\u30B9\u30C8" }) {
        const QString url = QString::fromUtf8(text);
        const QString wire = UrlStrings::encodedURLString(url, Compatibility::Off);
        EXPECT_TRUE(Url::parse(wire).has_value()) << text;
        EXPECT_EQ(UrlStrings::decodedURLString(wire, UrlStrings::PasswordDisplay::Masked, Compatibility::Off), url)
            << text;
    }
}

// Compatibility composition applies to the host conversion and the split only when on.
TEST(UrlStrings, CompatibilityMapping)
{
    const QString fullWidth = QString::fromUtf8("http://\uFF45\uFF58.com/");
    EXPECT_EQ(UrlStrings::encodedURLString(fullWidth, Compatibility::On), QStringLiteral("http://ex.com/"));
    EXPECT_NE(UrlStrings::encodedURLString(fullWidth, Compatibility::Off), QStringLiteral("http://ex.com/"));
}

// URL objects from people's text, and their display form.
TEST(UrlStrings, UrlObjects)
{
    const std::optional<Url> url = UrlStrings::URLWithUnicodeString(QString::fromUtf8("http://b\u00FCcher.de/a b"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), QStringLiteral("xn--bcher-kva.de"));
    EXPECT_EQ(url->path(), QStringLiteral("/a%20b"));
    EXPECT_EQ(UrlStrings::decodedURLString(*url), QString::fromUtf8("http://b\u00FCcher.de/a b"));
}

// Where the plain reading answers, the parser's path gives the same extension: for the plain
// links of a page, and for random URLs over the characters that could tell them apart (host
// characters a parser refuses, ports, dot and empty segments, escapes, backslashes, queries).
TEST(UrlStrings, PlainPathExtensionAgreesWithTheParser)
{
    struct Case {
        const char* url;
        std::optional<const char*> plain;
    } const cases[] = {
        { "http://example.com/a/b.pdf", "pdf" },
        { "https://example.com:8080/sitemap.XML?x=1.html#y.z", "XML" },
        { "http://example.com/dir.d/", "d" },
        { "http://example.com/.htaccess", std::nullopt },
        { "http://example.com/a/../b.pdf", std::nullopt },
        { "http://example.com/a//b.pdf", std::nullopt },
        { "http://example.com/a%2Epdf", std::nullopt },
        { "http://example.com\\a.pdf", std::nullopt },
        { "http://example.com/", std::nullopt },
        { "http://example.com", std::nullopt },
        { "http://user@example.com/a.pdf", std::nullopt },
        { "ftp://example.com/a.pdf", std::nullopt },
        { "HTTP://example.com/a.pdf", std::nullopt },
        { "http://example.com/a.", "" },
        { "http://example.com/noext", "" },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.url);
        const std::optional<QStringView> plain = UrlStrings::plainPathExtension(text);
        ASSERT_EQ(plain.has_value(), c.plain.has_value()) << c.url;
        if (plain) {
            EXPECT_EQ(plain->toString(), QString::fromUtf8(*c.plain)) << c.url;
            EXPECT_EQ(plain->toString(), KstvUrl::extensionOf(text)) << c.url;
        }
    }

    const char* const starts[] = { "http://", "https://", "http://a.b", "http://1.2.3.4.5", "http://a..b", "http://-x-",
        "http://a.b:99999", "http://a:b:c", "http://A.Example" };
    const char alphabet[] = "/./.?#%\\:ab.-9<>\"`{} \t|^_~abcdefghpqxyz0/..//.";
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 2);
    std::uniform_int_distribution<int> start(0, int(std::size(starts)) - 1);
    int answered = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text = QString::fromUtf8(starts[start(random)]);
        for (int i = length(random); i > 0; --i)
            text.append(QLatin1Char(alphabet[pick(random)]));
        if (const std::optional<QStringView> plain = UrlStrings::plainPathExtension(text)) {
            ++answered;
            ASSERT_EQ(plain->toString(), KstvUrl::extensionOf(text)) << qPrintable(text);
        }
    }
    // The random texts must reach the plain reading often enough to test it.
    EXPECT_GT(answered, 1000);
}

// The path a server answers for once it removes the dot segments, escaped dots included, and
// whether the path as written climbs above the root to get there.
TEST(UrlStrings, DotSegmentsAsAServerReadsThem)
{
    struct Case {
        const char* url;
        const char* dropped;
        bool climbs;
    } const cases[] = {
        { "http://a.test/it/index.html", "http://a.test/it/index.html", false },
        { "http://a.test/../it/index.html", "http://a.test/it/index.html", true },
        { "http://a.test/../../it/", "http://a.test/it/", true },
        { "http://a.test/en/../it/", "http://a.test/it/", false },
        { "http://a.test/en/../../it/?q=../x", "http://a.test/it/?q=../x", true },
        { "http://a.test/%2E%2E/it/", "http://a.test/it/", true },
        { "http://a.test/en/%2e%2e/it/", "http://a.test/it/", false },
        { "http://a.test/./it/", "http://a.test/it/", false },
        { "http://a.test/..", "http://a.test/", true },
        { "http://a.test/..it/x.html", "http://a.test/..it/x.html", false },
        { "http://a.test", "http://a.test", false },
    };
    for (const Case& c : cases) {
        const std::optional<Url> url = Url::parse(QString::fromUtf8(c.url));
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(UrlStrings::withoutDotSegments(*url, Url::ExcessParentSegments::Drop).absoluteString(),
            QString::fromUtf8(c.dropped))
            << c.url;
        EXPECT_EQ(UrlStrings::climbsAboveRoot(*url), c.climbs) << c.url;
    }
}
