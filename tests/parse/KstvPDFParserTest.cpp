#include "parse/KstvPDFParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// Web links come out in page order with the text under each (the rectangle grown enough to take
// in words it only nearly covers); the go-to link is skipped and a repeated target comes twice.
TEST(KstvPDFParser, HandsOutWebLinksInPageOrder)
{
    const QByteArray bytes
        = TestSupport::readTestData(QStringLiteral(TARVELIN_TEST_DATA), QStringLiteral("KstvPDFParser-links.pdf"));
    ASSERT_FALSE(bytes.isEmpty());
    const auto parser = KstvPDFParser::initWithData(bytes);
    ASSERT_TRUE(parser);

    const struct {
        const char* url;
        const char* text;
    } expected[] = {
        { "https://example.com/", "Example site" },
        { "https://example.com/docs/", "Read the docs" },
        { "https://example.com/", "Example again" },
    };
    for (const auto& link : expected) {
        EXPECT_EQ(parser->getNextHref(), QString::fromLatin1(link.url));
        EXPECT_EQ(parser->getLinkText(), QString::fromLatin1(link.text));
        EXPECT_EQ(parser->getData(), QString::fromLatin1(link.text));
    }
    EXPECT_FALSE(parser->getNextHref().has_value());
    EXPECT_FALSE(parser->getNextHref().has_value());

    // No byte-level pass: only the byte counts are filled, so the text checks find nothing.
    EXPECT_EQ(parser->getLength(), bytes.size());
    EXPECT_EQ(parser->getFileSize(), bytes.size());
    EXPECT_TRUE(parser->getTextContent().isEmpty());
    EXPECT_EQ(parser->getWordCount(), 0);
    EXPECT_FALSE(parser->getBaseHref().has_value());
    EXPECT_FALSE(parser->isMetaRefresh());
    EXPECT_EQ(parser->getRel(), QString());
    EXPECT_EQ(parser->getSpellingCount(), 0);
    EXPECT_FALSE(parser->isKeywordStuffed());
}

// No bytes give no parser; bytes that are not a PDF give a parser without links.
TEST(KstvPDFParser, HandlesMissingAndForeignBytes)
{
    EXPECT_FALSE(KstvPDFParser::initWithData(QByteArray()));
    const auto parser = KstvPDFParser::initWithData(QByteArrayLiteral("<html><a href=x>not a pdf</a></html>"));
    ASSERT_TRUE(parser);
    EXPECT_FALSE(parser->getNextHref().has_value());
    EXPECT_EQ(parser->getLinkText(), QString());
}
