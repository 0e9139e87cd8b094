#include "model/AsciiText.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

// The ASCII search must answer what the general search ignoring case answers, for each needle the
// code looks for, with capitals, near misses and characters outside ASCII (a Kelvin sign, a long
// s, full-width letters, an accented letter).
TEST(AsciiText, ContainsIgnoringCaseMatchesTheGeneralSearch)
{
    for (const char* text : { "", ".xml", "/a/SITEMAP.XML", "/a/b.XmL?x=1", ".xm", "x.xm l", "..xml", "/\u00E9.xml",
             "/\uFF0E\uFF58\uFF4D\uFF4C", "/.\u212Aml", "feed.xmlx" }) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(AsciiText::containsIgnoringCase(t, QLatin1StringView(".xml")),
            t.contains(QStringLiteral(".xml"), Qt::CaseInsensitive))
            << text;
    }

    const char16_t alphabet[] = { u'.', u'x', u'X', u'm', u'M', u'l', u'L', u'?', u'p', u'P', u'd', u'D', u'f', u'F',
        u'a', u'/', 0x00E9, 0x212A, 0x017F, 0xFF58, 0xFF50, 0x0192 };
    std::mt19937 random(1218);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 1);
    for (const char* needle : { ".xml", ".xml?", "pdf" }) {
        const QString general = QString::fromLatin1(needle);
        for (int round = 0; round < 20000; ++round) {
            QString t;
            for (int i = length(random); i > 0; --i)
                t.append(QChar(alphabet[pick(random)]));
            ASSERT_EQ(
                AsciiText::containsIgnoringCase(t, QLatin1StringView(needle)), t.contains(general, Qt::CaseInsensitive))
                << needle << " in " << qPrintable(t);
        }
    }
}
