/*
 * Tests percent-encoding and decoding against literal tables of input and expected output.
 * Encoding takes the text and the set of characters that may stay as they are; decoding takes the
 * text alone and returns an optional, empty when there is no valid result. The tests share no
 * state, so their order does not matter.
 */
#include "platform/Percent.h"

#include <gtest/gtest.h>

// Characters outside the set become upper-case escapes of their UTF-8 bytes.
TEST(Percent, Encode)
{
    struct Case {
        const char* text;
        const char* encoded;
    } const cases[] = {
        { "/a b/c", "/a%20b/c" },
        { "/b\u00FCcher", "/b%C3%BCcher" },
        { "\U0001F600", "%F0%9F%98%80" },
        { "50%", "50%25" },
        { "a;b#c?d", "a%3Bb%23c%3Fd" },
        { "!$&'()*+,-./:=@_~", "!$&'()*+,-./:=@_~" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Percent::encode(QString::fromUtf8(c.text), Percent::pathAllowed()), QString::fromUtf8(c.encoded))
            << c.text;

    // A high surrogate with no low one after it has no UTF-8 form, so it must come out as the
    // replacement character U+FFFD, bytes EF BF BD, and the "x" behind it must survive.
    const QChar loneSurrogate[] = { QChar(0xD800), QChar(u'x') };
    EXPECT_EQ(Percent::encode(QStringView(loneSurrogate, 2), Percent::pathAllowed()), QStringLiteral("%EF%BF%BDx"));
}

// Already escaped text is not escaped twice, but a stray "%" is.
TEST(Percent, EncodeKeepingEscapes)
{
    // "%40" is a whole escape and stays, ":" is outside the password set, and both "%zz" and the
    // last "%" lack two hex digits, so their "%" becomes "%25".
    EXPECT_EQ(
        Percent::encodeKeepingEscapes(u"p%40ss:%zz%", Percent::passwordAllowed()), QStringLiteral("p%40ss%3A%25zz%25"));
    EXPECT_EQ(
        Percent::encodeKeepingEscapes(QString::fromUtf8("http://a/b c[1]/%41ü?q=\"x\"&r=50%#f"), Percent::urlAllowed()),
        QStringLiteral("http://a/b%20c%5B1%5D/%41%C3%BC?q=%22x%22&r=50%25#f"));
}

// Decoding reads the bytes as UTF-8 and fails on anything that is not.
TEST(Percent, Decode)
{
    struct Case {
        const char* text;
        // A broken escape such as "%zz" is kept as plain text; only whole escapes whose bytes are
        // not UTF-8 give no result.
        const char* decoded; // nullptr: no result
    } const cases[] = {
        { "b%C3%BCcher", "b\u00FCcher" },
        { "b%c3%bccher", "b\u00FCcher" },
        { "100%", "100%" },
        { "%zz%2", "%zz%2" },
        { "\u00FC%20x", "\u00FC x" },
        { "%F0%9F%98%80", "\U0001F600" },
        { "%C3", nullptr },
        { "%C0%AF", nullptr }, // overlong "/"
        { "%ED%A0%80", nullptr }, // a surrogate
        { "%F4%90%80%80", nullptr }, // beyond U+10FFFF
        { "%FF", nullptr },
    };
    for (const Case& c : cases) {
        const std::optional<QString> decoded = Percent::decode(QString::fromUtf8(c.text));
        if (c.decoded)
            EXPECT_EQ(decoded, std::optional<QString>(QString::fromUtf8(c.decoded))) << c.text;
        else
            EXPECT_FALSE(decoded.has_value()) << c.text;
    }
}

// Long runs of escapes decode whole, wherever their characters fall.
TEST(Percent, DecodeLongRuns)
{
    // 150 copies make 300 decoded bytes for the first unit and 600 for the others; the "a"
    // interrupts the run of escapes.
    for (const char* unit : { "%C3%BC", "%F0%9F%98%80", "a%E2%82%AC" }) {
        QString text;
        for (int i = 0; i < 150; ++i)
            text.append(QString::fromLatin1(unit));
        const std::optional<QString> decoded = Percent::decode(text);
        ASSERT_TRUE(decoded.has_value()) << unit;
        EXPECT_EQ(decoded->toUtf8(), QByteArray::fromPercentEncoding(text.toLatin1())) << unit;
    }
    // 0x80 is a continuation byte, invalid without a lead byte before it.
    EXPECT_FALSE(Percent::decode(QStringLiteral("%80").repeated(200)).has_value());
}

// The sets hold what the URL parts allow.
TEST(Percent, CharacterSets)
{
    EXPECT_TRUE(Percent::userAllowed().contains(u'!'));
    EXPECT_FALSE(Percent::userAllowed().contains(u':'));
    EXPECT_FALSE(Percent::userAllowed().contains(u'@'));
    EXPECT_FALSE(Percent::passwordAllowed().contains(u'%'));
    EXPECT_TRUE(Percent::fragmentAllowed().contains(u'%'));
    EXPECT_TRUE(Percent::fragmentAllowed().contains(u'?'));
    EXPECT_FALSE(Percent::fragmentAllowed().contains(u'#'));
    EXPECT_FALSE(Percent::pathAllowed().contains(u';'));
    EXPECT_FALSE(Percent::pathAllowed().contains(u'?'));
    EXPECT_FALSE(Percent::pathAllowed().contains(0xFC));
}
