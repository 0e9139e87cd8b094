/*
 * Table-driven checks of TextCodec in both directions. One table pairs the bytes of each encoding
 * with the Unicode text they stand for; the first test walks it through decode and encode, and the
 * last one reads it from many pool threads at once. Failure is reported through an empty result,
 * so the invalid inputs are tested for the absence of a value and not for replacement characters.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrentMap>

#include <vector>

namespace {

// The text must not contain U+0000, because QString::fromUtf16 is called without a length and
// reads up to the terminator.
struct CodecCase {
    TextEncoding encoding;
    QByteArray bytes;
    const char16_t* text;
};

const std::vector<CodecCase>& codecCases()
{
    // Initialised once, even when several threads arrive together, and constant afterwards, so the
    // concurrent test can read it without a lock. Bytes containing zeros need the QByteArray
    // constructor with a length; a plain literal would be cut at the first zero.
    static const std::vector<CodecCase> cases = {
        { TextEncodings::Ascii, "plain", u"plain" },
        { TextEncodings::Utf8, "caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600" },
        { TextEncodings::Latin1, "caf\xE9", u"caf\u00E9" },
        { TextEncodings::Latin2, "\xB1\xE6", u"\u0105\u0107" },
        { TextEncodings::Windows1252, "\x80\x96", u"\u20AC\u2013" },
        { TextEncodings::Tis620, "\xA1", u"\u0E01" },
        { TextEncodings::Cp874, "\xA1\x80", u"\u0E01\u20AC" },
        { TextEncodings::ShiftJis, "\x93\xFA\x96\x7B", u"\u65E5\u672C" },
        { TextEncodings::Gb2312, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587" },
        { TextEncodings::Cp936, "\xD6\xD0\x81\x40", u"\u4E2D\u4E02" },
        { TextEncodings::HzGb2312, "~{VPND~}", u"\u4E2D\u6587" },
        { TextEncodings::Big5, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587" },
        { TextEncodings::Utf16, QByteArray("\xFE\xFF\x00\x41\x00\xE9", 6), u"A\u00E9" },
        { TextEncodings::Utf16LE, QByteArray("A\x00\xE9\x00", 4), u"A\u00E9" },
        { TextEncodings::Utf16BE, QByteArray("\x00\x41\x00\xE9", 4), u"A\u00E9" },
        { TextEncodings::EucKr, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D" },
        { TextEncodings::EucJp, "\xC6\xFC\xCB\xDC", u"\u65E5\u672C" },
        { TextEncodings::Iso2022Jp, "\x1B$BF|K\\\x1B(B", u"\u65E5\u672C" },
        { TextEncodings::Gb18030, "\xD6\xD0\x81\x30\x81\x30", u"\u4E2D\u0080" },
        { TextEncodings::Windows1250, "\x8A", u"\u0160" },
        { TextEncodings::Windows1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438" },
        { TextEncodings::Koi8R, "\xF0\xD2\xC9", u"\u041F\u0440\u0438" },
        { TextEncodings::Greek, "\xE1\xE2", u"\u03B1\u03B2" },
        { TextEncodings::Latin9, "\xA4", u"\u20AC" },
        { TextEncodings::MacRoman, "\x8E", u"\u00E9" },
    };
    return cases;
}

// Every listed encoding decodes and encodes its own characters.
TEST(TextCodec, DecodesAndEncodesEachEncoding)
{
    for (const CodecCase& c : codecCases()) {
        const QString expected = QString::fromUtf16(c.text);
        EXPECT_EQ(TextCodec::decode(c.bytes, c.encoding), expected) << TextCodec::name(c.encoding);
        // Both encodings have several byte forms for one text: UTF-16 may differ in byte order and
        // mark, HZ in its shift sequences. Only decoding has a single right answer for them.
        if (c.encoding != TextEncodings::Utf16 && c.encoding != TextEncodings::HzGb2312) {
            EXPECT_EQ(TextCodec::encode(expected, c.encoding), c.bytes) << TextCodec::name(c.encoding);
        }
    }
    // Empty input is a success with an empty string, to be kept apart from the failed conversions
    // below.
    EXPECT_EQ(TextCodec::decode("", TextEncodings::ShiftJis), QString());
}

// An invalid sequence fails the whole conversion instead of being replaced.
TEST(TextCodec, FailsOnInvalidSequences)
{
    const struct {
        TextEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        { TextEncodings::Ascii, "caf\xE9" },
        { TextEncodings::Utf8, "caf\xE9" },
        { TextEncodings::Utf8, "\xC3" }, // cut character
        { TextEncodings::Utf8, "\xC0\xAF" }, // overlong form
        { TextEncodings::Utf8, "\xED\xA0\x80" }, // surrogate
        { TextEncodings::ShiftJis, "\x93" }, // lead byte alone
        { TextEncodings::Utf16, QByteArray("\x00\x41\x00", 3) },
        { TextEncodings::None, "abc" },
        { 77, "abc" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TextCodec::decode(c.bytes, c.encoding))
            << TextCodec::name(c.encoding) << " " << c.bytes.toHex().toStdString();
    // The character has no place in Latin-1, so encoding fails as a whole too.
    EXPECT_FALSE(TextCodec::encode(u"\u65E5", TextEncodings::Latin1));
}

// Converters are cached per thread: many threads converting at once get correct results.
TEST(TextCodec, ConvertsOnManyThreadsAtOnce)
{
    // With 25 table rows, 400 rounds use each row 16 times; round 27, for example, takes row 27 %
    // 25 = 2, the Latin-1 one.
    std::vector<int> rounds(400);
    for (int i = 0; i < int(rounds.size()); ++i)
        rounds[std::size_t(i)] = i;
    const QList<bool> results = QtConcurrent::blockingMapped<QList<bool>>(rounds, [](int i) {
        const CodecCase& c = codecCases()[std::size_t(i) % codecCases().size()];
        return TextCodec::decode(c.bytes, c.encoding) == QString::fromUtf16(c.text);
    });
    EXPECT_FALSE(results.contains(false));
}

} // namespace
