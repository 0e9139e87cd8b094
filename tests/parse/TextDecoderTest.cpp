#include "parse/TextDecoder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <random>
#include <vector>

namespace {

struct EntityCase {
    const char16_t* input;
    const char16_t* expected;
};

// Character references: named (case-sensitive), numeric in three forms, and what stays as written.
TEST(TextDecoder, ReplacesCharacterReferences)
{
    const EntityCase cases[] = {
        { u"&amp;lt;", u"&lt;" }, // one level only
        { u"&#x41;&#X41;&#65;", u"AAA" },
        { u"&#65536;", u"&#65536;" }, // above one UTF-16 unit
        { u"&#0;", u"&#0;" },
        { u"&#65a;", u"&#65a;" },
        { u"&#xD800;&#57343;", u"&#xD800;&#57343;" }, // surrogates cannot stand alone
        { u"x&#xFFFE;&#xFFFF;", u"x\xFFFE&#xFFFF;" },
        { u"&Eacute;&eacute;&EACUTE;", u"\u00C9\u00E9&EACUTE;" },
        { u"it&apos;s", u"it's" },
        { u"&thetasym;&diams;&nbsp;", u"\u03D1\u2666\u00A0" },
        { u"&amp no semicolon", u"&amp no semicolon" },
        { u"&&amp;;", u"&&;" },
        { u"&unknown;&toolongname;", u"&unknown;&toolongname;" },
        { u"a &lt; b &gt; c", u"a < b > c" },
        { u"no references", u"no references" },
    };
    for (const EntityCase& c : cases) {
        EXPECT_EQ(TextDecoder::unescapeEntities(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
    }
}

// Replacement is linear in the text: a text of many references decodes in well under a second.
TEST(TextDecoder, ReplacesManyReferencesInLinearTime)
{
    const QString input = QStringLiteral("&amp;x").repeated(200000);
    QElapsedTimer timer;
    timer.start();
    const QString output = TextDecoder::unescapeEntities(input);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(output, QStringLiteral("&x").repeated(200000));
}

// The charset a page declares before the first "body".
TEST(TextDecoder, ExtractsCharsetBeforeBody)
{
    const struct {
        const char* page;
        std::optional<QString> expected;
    } cases[] = {
        { "<html><head><meta charset=\"utf-8\"></head><body></body>", QStringLiteral("utf-8") },
        { "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><body>",
            QStringLiteral("iso-8859-1") },
        { "<META CHARSET='Shift_JIS' /><BODY>", QStringLiteral("Shift_JIS' /") },
        { "<style>body { color: red }</style><meta charset=\"utf-8\">", std::nullopt },
        { "<html><body><meta charset=\"utf-8\"></body>", std::nullopt },
        { "<html><head></head><body>charset</body>", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextDecoder::extractCharsetFromHTML(QByteArrayView(c.page)), c.expected) << c.page;
}

// Charset tokens map by the labels of the Encoding standard, in any case, with what a meta
// element leaves after the label; other spellings by the parts of their names.
TEST(TextDecoder, MapsCharsetTokensToEncodings)
{
    const struct {
        const char16_t* token;
        TextEncoding expected;
    } cases[] = {
        { u"windows-1252", TextEncodings::Windows1252 },
        { u"ISO-8859-15", TextEncodings::Latin9 },
        { u"iso-8859-1", TextEncodings::Latin1 },
        { u"Latin1", TextEncodings::Latin1 },
        { u"iso-8859-10", TextEncodings::Latin6 },
        { u"ISO-8859-2", TextEncodings::Latin2 },
        { u"GB2312", TextEncodings::Cp936 },
        { u"GB_2312-80", TextEncodings::Cp936 },
        { u"HZ-GB-2312", TextEncodings::HzGb2312 },
        { u"Shift_JIS", TextEncodings::ShiftJis },
        { u"shift_jis", TextEncodings::ShiftJis },
        { u"x-sjis", TextEncodings::ShiftJis },
        { u"Big5", TextEncodings::Big5 },
        { u"TIS-620", TextEncodings::Tis620 },
        { u"windows-874", TextEncodings::Cp874 },
        { u"UTF-8", TextEncodings::Utf8 },
        { u"utf-8\" /", TextEncodings::Utf8 },
        { u"EUC-KR", TextEncodings::EucKr },
        { u"ks_c_5601-1987", TextEncodings::EucKr },
        { u"euc-jp", TextEncodings::EucJp },
        { u"ISO-2022-JP", TextEncodings::Iso2022Jp },
        { u"Windows-1251\" http-equiv=\"Content-Type\"", TextEncodings::Windows1251 },
        { u"koi8-r", TextEncodings::Koi8R },
        { u"utf-16le", TextEncodings::Utf16LE },
        { u"x-user-defined", TextEncodings::None },
        { u"ISO_8859-1_custom", TextEncodings::Latin1 },
        { u"klingon", TextEncodings::None },
        { u"", TextEncodings::None },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextDecoder::encodingForCharset(QString::fromUtf16(c.token)), c.expected)
            << QString::fromUtf16(c.token).toStdString();
    }
}

// A page's own encoding: a byte-order mark first, then its charset declaration, where a declared
// UTF-16 means UTF-8 (the declaration could be read as ASCII). A header's charset parameter is
// found among its parameters in any case.
TEST(TextDecoder, FindsTheEncodingAPageGivesItself)
{
    const struct {
        QByteArray page;
        TextEncoding expected;
    } pages[] = {
        { "\xEF\xBB\xBF<html><meta charset=\"iso-8859-2\"><body>", TextEncodings::Utf8 },
        { QByteArray("\xFF\xFE<\0h\0", 6), TextEncodings::Utf16LE },
        { QByteArray("\xFE\xFF\0<\0h", 6), TextEncodings::Utf16BE },
        { "<meta charset=\"EUC-JP\"><body>", TextEncodings::EucJp },
        { "<meta charset=\"utf-16\"><body>", TextEncodings::Utf8 },
        { "<html><body>", TextEncodings::None },
    };
    for (const auto& c : pages)
        EXPECT_EQ(TextDecoder::encodingDeclaredByPage(c.page), c.expected) << c.page.toHex().toStdString();

    const struct {
        QByteArray header;
        TextEncoding expected;
    } headers[] = {
        { "text/html; charset=ISO-8859-2", TextEncodings::Latin2 },
        { "text/html;Charset=\"shift_jis\"", TextEncodings::ShiftJis },
        { "text/html; format=flowed; CHARSET = euc-kr", TextEncodings::EucKr },
        { "text/html", TextEncodings::None },
        { "text/html; xcharset=euc-kr", TextEncodings::None },
        { "", TextEncodings::None },
    };
    for (const auto& c : headers)
        EXPECT_EQ(TextDecoder::encodingOfContentType(c.header), c.expected) << c.header.toStdString();
}

// Line breaks become folded spaces with the separator flag and vanish without it; bytes that are
// not valid in the page encoding fall back to other encodings.
TEST(TextDecoder, DecodesCapturedRuns)
{
    const TextDecoder utf8(TextEncodings::Utf8);
    EXPECT_EQ(utf8.unescapedStringFromBufferLengthReturnsAreSeparators("a\r\nb", 4, true), QStringLiteral("a b"));
    EXPECT_EQ(utf8.unescapedStringFromBufferLengthReturnsAreSeparators("a\r\nb", 4, false), QStringLiteral("ab"));
    EXPECT_EQ(utf8.unescapedStringFromBufferLengthReturnsAreSeparators("a    b", 6, true), QStringLiteral("a  b"));
    EXPECT_EQ(utf8.unescapedStringFromBufferLength("  x &amp; y \n", 13), QStringLiteral("x & y"));
    EXPECT_EQ(utf8.unescapedStringFromBufferLength("", 0), QString());

    // "caf\xE9" is Latin-1, not UTF-8.
    EXPECT_EQ(utf8.unescapedStringFromBufferLength("caf\xE9", 4), QStringLiteral("caf\u00E9"));
    const TextDecoder none(TextEncodings::None);
    EXPECT_EQ(none.unescapedStringFromBufferLength("caf\xC3\xA9", 5), QStringLiteral("caf\u00E9"));
    const TextDecoder latin2(TextEncodings::Latin2);
    EXPECT_EQ(latin2.unescapedStringFromBufferLength("\xB1", 1), QStringLiteral("\u0105"));
}

// Plain ASCII text takes a shorter way in the encodings that keep ASCII as it is; it must give
// what the general way gives (here through Windows-1252, which keeps ASCII too but is decoded by
// the general converter), for texts on both sides of every condition of the shorter way.
TEST(TextDecoder, PlainAsciiGivesWhatTheGeneralWayGives)
{
    const TextDecoder general(TextEncodings::Windows1252);
    const char alphabet[] = { 'a', 'Z', '/', ' ', '&', ';', '#', '\t', '\r', '\n', '~', '\x7f', '\x1f', 'l', 't', 'x' };
    std::mt19937 random(1812);
    std::uniform_int_distribution<int> length(1, 10);
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 1);
    std::vector<QByteArray> texts = { "Home", " Home", "Home ", "a  b", "a b", "a&lt;b", "a\tb", "~/x", "\x7f" };
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int i = length(random); i > 0; --i)
            bytes.append(alphabet[pick(random)]);
        texts.push_back(bytes);
    }
    for (const TextEncoding encoding : { TextEncodings::Utf8, TextEncodings::Latin1, TextEncodings::Ascii }) {
        const TextDecoder plain(encoding);
        for (const QByteArray& bytes : texts) {
            for (const bool separators : { true, false }) {
                const QString expected = general.unescapedStringFromBufferLengthReturnsAreSeparators(
                    bytes.constData(), bytes.size(), separators);
                const QString text = plain.unescapedStringFromBufferLengthReturnsAreSeparators(
                    bytes.constData(), bytes.size(), separators);
                ASSERT_EQ(text, expected) << bytes.toStdString() << " " << separators << " " << encoding;
                ASSERT_EQ(text.capacity(), text.size()) << bytes.toStdString();
            }
        }
    }
}

// Decoded texts are kept in records for a whole scan: whatever trimming, folding, line-break
// removal or references shortened, the text holds no room beyond its characters.
TEST(TextDecoder, DecodedTextsHoldNoSpareRoom)
{
    const TextDecoder utf8(TextEncodings::Utf8);
    const QByteArray padded = QByteArray(200, ' ') + "title" + QByteArray(200, ' ');
    const QByteArray broken = "line\r\n" + QByteArray(100, '\n') + "end";
    const QByteArray references = "a" + QByteArray("&amp;").repeated(50);
    for (const QByteArray& bytes : { padded, broken, references }) {
        for (const bool separators : { true, false }) {
            const QString text
                = utf8.unescapedStringFromBufferLengthReturnsAreSeparators(bytes.constData(), bytes.size(), separators);
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(text.capacity(), text.size()) << bytes.left(20).toStdString() << separators;
        }
    }
}

// Leading and trailing occurrences go, inner ones stay.
TEST(TextDecoder, TrimsCharacterInPlace)
{
    char text[] = "''a'b''";
    TextDecoder::trimThisCharacterFromUrl('\'', text);
    EXPECT_STREQ(text, "a'b");
    char only[] = "\"\"";
    TextDecoder::trimThisCharacterFromUrl('"', only);
    EXPECT_STREQ(only, "");
}

} // namespace
