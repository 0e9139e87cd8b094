#include "model/AsciiText.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

// The ASCII search must answer what the general search ignoring case answers, for texts with
// capitals, near misses and characters outside ASCII.
TEST(AsciiText, ContainsIgnoringCaseMatchesTheGeneralSearch)
{
    const QString needle = QStringLiteral(".xml");
    for (const char* text : { "", ".xml", "/a/SITEMAP.XML", "/a/b.XmL?x=1", ".xm", "x.xm l", "..xml", "/\u00E9.xml",
             "/\uFF0E\uFF58\uFF4D\uFF4C", "/.\u212Aml", "feed.xmlx" }) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(AsciiText::containsIgnoringCase(t, QLatin1StringView(".xml")), t.contains(needle, Qt::CaseInsensitive)) << text;
    }

    const char16_t alphabet[] = { u'.', u'x', u'X', u'm', u'M', u'l', u'L', u'a', u'/', 0x00E9, 0x212A, 0x017F, 0xFF58 };
    std::mt19937 random(1218);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 1);
    for (int round = 0; round < 20000; ++round) {
        QString t;
        for (int i = length(random); i > 0; --i)
            t.append(QChar(alphabet[pick(random)]));
        ASSERT_EQ(AsciiText::containsIgnoringCase(t, QLatin1StringView(".xml")), t.contains(needle, Qt::CaseInsensitive)) << qPrintable(t);
    }
}
