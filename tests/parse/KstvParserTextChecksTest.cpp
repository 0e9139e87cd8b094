#include "parse/KstvParser.h"

#include <gtest/gtest.h>

namespace {

// A parser whose page text is `text`: the whole text is the text of one anchor.
std::unique_ptr<KstvParser> parserWithText(const QString& text)
{
    const QByteArray page
        = "<html><head><title>t</title></head><body><a href=\"x.html\">" + text.toUtf8() + "</a></body></html>";
    return KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
        page, true, false, TextEncodings::Utf8, false, KstvParser::Settings {});
}

QString repeated(const QString& word, int times)
{
    QStringList words;
    for (int i = 0; i < times; ++i)
        words.append(word);
    return words.join(u' ');
}

} // namespace

// Misspellings are counted and walked without web addresses; the set keeps case variants apart.
TEST(KstvParserTextChecks, CountsAndWalksMisspellings)
{
    const auto parser = parserWithText(QStringLiteral("Visit www.exampel.com for the sentance. Teh end, teh."));
    ASSERT_TRUE(parser);
    const QString& text = parser->getTextContent();
    ASSERT_TRUE(text.startsWith(u"Visit")) << text.toStdString();

    EXPECT_EQ(parser->getSpellingCount(), 3);
    EXPECT_EQ(parser->getAllSpelling(),
        (QSet<QString> { QStringLiteral("sentance"), QStringLiteral("Teh"), QStringLiteral("teh") }));

    const KstvTextRange first = parser->getFirstSpelling();
    ASSERT_TRUE(first.found());
    EXPECT_EQ(text.mid(first.location, first.length), QStringLiteral("sentance"));
    const KstvTextRange second = parser->getNextSpelling();
    EXPECT_EQ(text.mid(second.location, second.length), QStringLiteral("Teh"));

    // Moving the cursor back to the first word's end finds the second word again; a not-found
    // range leaves the cursor alone.
    parser->spellingCursorBackTo(first);
    parser->spellingCursorBackTo(KstvTextRange {});
    EXPECT_EQ(parser->getNextSpelling(), second);

    EXPECT_TRUE(KstvParser::isWebAddress(QStringLiteral("http://x")));
    EXPECT_TRUE(KstvParser::isWebAddress(QStringLiteral("shop.co.uk")));
    EXPECT_FALSE(KstvParser::isWebAddress(QStringLiteral("HTTP://X")));
}

// The only misspelling being a host name gives nothing; an empty text gives 0, none and NO.
TEST(KstvParserTextChecks, WebAddressesAndEmptyText)
{
    const auto host = parserWithText(QStringLiteral("Our shop is at www.exampel-shopp.com today."));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->getSpellingCount(), 0);
    EXPECT_TRUE(host->getAllSpelling().isEmpty());

    const auto empty = parserWithText(QString());
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->getTextContent().isEmpty());
    EXPECT_EQ(empty->getSpellingCount(), 0);
    EXPECT_EQ(empty->getGrammarCount().issues, 0);
    EXPECT_FALSE(empty->getFirstSpelling().found());
    EXPECT_FALSE(empty->getFirstGrammar().found());
    EXPECT_FALSE(empty->isKeywordStuffed());
}

// Keyword stuffing fires on a meeting whose earlier count already exceeds the threshold (4 of 100
// pieces at the default density); short pieces and stop words count towards the total only.
TEST(KstvParserTextChecks, KeywordStuffingThreshold)
{
    const struct {
        QString text;
        bool stuffed;
    } cases[] = {
        { repeated(QStringLiteral("widget"), 6) + u' ' + repeated(QStringLiteral("xx"), 94), true },
        { repeated(QStringLiteral("widget"), 5) + u' ' + repeated(QStringLiteral("xx"), 95), false },
        { repeated(QStringLiteral("Widget"), 3) + QStringLiteral(".widget|widget/")
                + repeated(QStringLiteral("xx"), 94),
            true },
        { repeated(QStringLiteral("the"), 50) + u' ' + repeated(QStringLiteral("xx"), 50), false },
    };
    for (const auto& c : cases) {
        const auto parser = parserWithText(c.text);
        ASSERT_TRUE(parser);
        EXPECT_EQ(parser->isKeywordStuffed(), c.stuffed) << c.text.left(60).toStdString();
    }
}

// A sentence that does not parse is one grammar issue, counted even when it ends the text, with
// its details; a grammatical text has none.
TEST(KstvParserTextChecks, GrammarIssues)
{
    const auto good = parserWithText(QStringLiteral("The cat sat on the mat. The dog ran home."));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getGrammarCount().issues, 0);

    const auto bad = parserWithText(QStringLiteral("The cat sat on the mat. The dog the ran quickly of."));
    ASSERT_TRUE(bad);
    const QString& text = bad->getTextContent();
    EXPECT_EQ(bad->getGrammarCount().issues, 1);

    const KstvTextRange issue = bad->getFirstGrammar();
    ASSERT_TRUE(issue.found());
    EXPECT_EQ(issue.end(), text.size());
    const QVariantList details = bad->getGrammarDetails();
    ASSERT_FALSE(details.isEmpty());
    EXPECT_FALSE(details.first().toMap().value(QStringLiteral("NSGrammarUserDescription")).toString().isEmpty());

    EXPECT_FALSE(bad->getNextGrammar().found());
    EXPECT_TRUE(bad->getGrammarDetails().isEmpty());
}
