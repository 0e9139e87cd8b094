/*
 * Feeds small pages to KstvFormFieldParser and checks the input fields and form action it reads,
 * and the address it picks for sending a login. Each parser comes from initWithData, which takes
 * the page's bytes and the page's own address and gives no parser for missing bytes. Many cases
 * turn on untidy markup: mixed case, missing quotes, comments and tags cut off at the end of the
 * data.
 */
#include "parse/KstvFormFieldParser.h"

#include <gtest/gtest.h>

namespace {

// A null name or value leaves its key out, while an empty string stores an empty one, and hidden
// is stored only when true. The maps are compared whole, so an absent key and an empty value count
// as different.
QVariantMap field(const char* name, const char* value, bool hidden)
{
    QVariantMap map;
    if (name)
        map.insert(QStringLiteral("name"), QString::fromUtf8(name));
    if (value)
        map.insert(QStringLiteral("value"), QString::fromUtf8(value));
    if (hidden)
        map.insert(QStringLiteral("hidden"), true);
    return map;
}

const QByteArray kLoginPage = R"(<html><head><title>Log in</title></head><body>
<form method="get" action="/search"><input name=q></form>
<!-- <input type="hidden" name="old" value="commented out"> -->
<FORM  method="post" ACTION = "/login?next=%2Fhome&amp;x=1">
<input type="hidden" name="csrf" value="a&amp;b">
<INPUT TYPE=HIDDEN NAME=token VALUE=xyz><input type=text name=plain value=after>
<input type="text" name="hidden_user" value="">
<input type="submit">
</form>
< form class="x"></form>
<script>document.write('<input type="hidden" name="js" value="1">');</script>
</body></html>)";

} // namespace

// Every input tag gives a dictionary in page order: quoted and unquoted values, the word hidden
// anywhere in the tag, tags without name or value, tags inside scripts but not inside comments;
// the last non-empty form action wins.
TEST(KstvFormFieldParser, ReadsInputsAndFormAction)
{
    const auto parser = KstvFormFieldParser::initWithData(kLoginPage, QStringLiteral("https://example.com/signin"));
    ASSERT_TRUE(parser);
    // The submit button has neither name nor value and gives an empty map. hidden_user is a text
    // field, marked only because its name contains the word; the commented-out old is missing.
    const QVariantList expected = {
        field("q", nullptr, false),
        field("csrf", "a&b", true),
        field("token", "xyz", true),
        field("plain", "after", false),
        field("hidden_user", "", true),
        field(nullptr, nullptr, false),
        field("js", "1", true),
    };
    EXPECT_EQ(parser->getCollection(), expected);
    EXPECT_EQ(parser->getFormAction(), QStringLiteral("/login?next=%2Fhome&x=1"));

    const auto noInputs = KstvFormFieldParser::initWithData("<html><body><p>Hello</p></body></html>", QString());
    ASSERT_TRUE(noInputs);
    EXPECT_TRUE(noInputs->getCollection().isEmpty());
    EXPECT_FALSE(noInputs->getFormAction().has_value());
    EXPECT_FALSE(KstvFormFieldParser::initWithData(QByteArray(), QString()));
}

// The login goes to the form action only on the login page's own scheme, host and port.
TEST(KstvFormFieldParser, PostsOnlyToTheLoginPagesServer)
{
    const struct {
        const char* action;
        const char* expected;
    } cases[] = {
        { "/login?next=%2Fhome", "https://example.com/login?next=/home" },
        { "https://example.com:443/auth", "https://example.com:443/auth" },
        { "http://example.com/login", "https://example.com/signin" }, // never down to http
        { "https://evil.example.net/steal", "https://example.com/signin" },
        { "https://example.com:8443/login", "https://example.com/signin" },
        { "//evil.example.net/x", "https://example.com/signin" },
    };
    for (const auto& c : cases) {
        const QByteArray page = "<form action=\"" + QByteArray(c.action) + "\" method=post><input name=u></form>";
        const auto parser = KstvFormFieldParser::initWithData(page, QStringLiteral("https://example.com/signin"));
        ASSERT_TRUE(parser);
        EXPECT_EQ(parser->loginPostUrl(QStringLiteral("https://example.com/signin")), QString::fromLatin1(c.expected))
            << c.action;
    }
    const auto withoutAction
        = KstvFormFieldParser::initWithData("<input name=u>", QStringLiteral("https://example.com/signin"));
    EXPECT_EQ(withoutAction->loginPostUrl(QStringLiteral("https://example.com/signin")),
        QStringLiteral("https://example.com/signin"));
}

// Over-long values are cut at 998 bytes; unterminated tags and comments end the pass quietly.
TEST(KstvFormFieldParser, CutsLongValuesAndSurvivesTruncatedInput)
{
    // The second input shows that reading goes on behind the cut value and not within it.
    const QByteArray longValue(2000, 'v');
    const auto longParser
        = KstvFormFieldParser::initWithData("<input name=a value=\"" + longValue + "\"><input name=b>", QString());
    ASSERT_TRUE(longParser);
    ASSERT_EQ(longParser->getCollection().size(), 2);
    EXPECT_EQ(longParser->getCollection()[0].toMap().value(QStringLiteral("value")).toString().size(), 998);
    EXPECT_EQ(longParser->getCollection()[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("b"));

    // The pieces end at different points, such as in a quoted value, after the equals sign or in a
    // tag name. An input counts only once its tag is closed, and the open comment swallows the
    // whole input after it.
    const QByteArray truncated[]
        = { "<input name=\"a", "<input name=", "<!-- <input name=a>", "<form action=\"/x", "<input", "<" };
    for (const QByteArray& page : truncated) {
        const auto parser = KstvFormFieldParser::initWithData(page, QString());
        ASSERT_TRUE(parser) << page.constData();
        EXPECT_TRUE(parser->getCollection().isEmpty()) << page.constData();
        EXPECT_FALSE(parser->getFormAction().has_value()) << page.constData();
    }
}
