/*
 * Checks the Punycode coder and the host name conversions of Idna against fixed tables of strings.
 * The coder is tested first on single strings, in both directions and with input it must refuse;
 * the host tests then run the same coding through whole names, where labels, ports and user parts
 * have to survive. Results that may be absent are compared as optionals, so a refused string shows
 * up as a failed expectation. Most tests loop over a table and print the failing entry, so a new
 * case is usually one more row.
 */
#include "platform/Idna.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Turns "0644 064A" into a two-character string by reading each space-separated part as a
// hexadecimal number. A part that is not hexadecimal becomes U+0000 without any error, so a typing
// mistake in a table appears as a failed comparison.
QString fromCodePoints(const char* hexList)
{
    std::u32string points;
    for (const QString& hex : QString::fromLatin1(hexList).split(u' ', Qt::SkipEmptyParts))
        points.push_back(hex.toUInt(nullptr, 16));
    // The length is passed along because fromUcs4 would otherwise look for a terminating zero. A
    // code point above U+FFFF would become a surrogate pair here.
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

// One row of the table below. The last field defaults to null, so a row needs it only when the
// encoder's output differs from the string given to the decoder.
struct PunycodeSample {
    const char* name;
    const char* codePoints;
    const char* punycode;
    // The encoder writes digits in lower case; the sample's mixed-case digits only annotate case.
    const char* encodedIfDifferent = nullptr;
};

// The sample strings of RFC 3492 section 7.1.
const PunycodeSample rfc3492Samples[] = {
    { "A Arabic", "0644 064A 0647 0645 0627 0628 062A 0643 0644 0645 0648 0634 0639 0631 0628 064A 061F",
        "egbpdaj6bu4bxfgehfvwxn" },
    { "B Chinese simplified", "4ED6 4EEC 4E3A 4EC0 4E48 4E0D 8BF4 4E2D 6587", "ihqwcrb4cv8a8dqg056pqjye" },
    { "C Chinese traditional", "4ED6 5011 7232 4EC0 9EBD 4E0D 8AAA 4E2D 6587", "ihqwctvzc91f659drss3x8bo0yb" },
    { "D Czech",
        "0050 0072 006F 010D 0070 0072 006F 0073 0074 011B 006E 0065 006D 006C 0075 0076 00ED 010D 0065 0073 006B 0079",
        "Proprostnemluvesky-uyb24dma41a" },
    { "E Hebrew",
        "05DC 05DE 05D4 05D4 05DD 05E4 05E9 05D5 05D8 05DC 05D0 05DE 05D3 05D1 05E8 05D9 05DD 05E2 05D1 05E8 05D9 05EA",
        "4dbcagdahymbxekheh6e0a7fei0b" },
    { "F Hindi",
        "092F 0939 0932 094B 0917 0939 093F 0928 094D 0926 0940 0915 094D 092F 094B 0902 0928 0939 0940 0902 092C 094B "
        "0932 0938 0915 0924 0947 0939 0948 0902",
        "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd" },
    { "G Japanese", "306A 305C 307F 3093 306A 65E5 672C 8A9E 3092 8A71 3057 3066 304F 308C 306A 3044 306E 304B",
        "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa" },
    { "H Korean",
        "C138 ACC4 C758 BAA8 B4E0 C0AC B78C B4E4 C774 D55C AD6D C5B4 B97C C774 D574 D55C B2E4 BA74 C5BC B9C8 B098 C88B "
        "C744 AE4C",
        "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c" },
    { "I Russian",
        "043F 043E 0447 0435 043C 0443 0436 0435 043E 043D 0438 043D 0435 0433 043E 0432 043E 0440 044F 0442 043F 043E "
        "0440 0443 0441 0441 043A 0438",
        "b1abfaaepdrnnbgefbaDotcwatmq2g4l", "b1abfaaepdrnnbgefbadotcwatmq2g4l" },
    { "J Spanish",
        "0050 006F 0072 0071 0075 00E9 006E 006F 0070 0075 0065 0064 0065 006E 0073 0069 006D 0070 006C 0065 006D 0065 "
        "006E 0074 0065 0068 0061 0062 006C 0061 0072 0065 006E 0045 0073 0070 0061 00F1 006F 006C",
        "PorqunopuedensimplementehablarenEspaol-fmd56a" },
    { "K Vietnamese",
        "0054 1EA1 0069 0073 0061 006F 0068 1ECD 006B 0068 00F4 006E 0067 0074 0068 1EC3 0063 0068 1EC9 006E 00F3 0069 "
        "0074 0069 1EBF 006E 0067 0056 0069 1EC7 0074",
        "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g" },
    { "L", "0033 5E74 0042 7D44 91D1 516B 5148 751F", "3B-ww4c5e180e575a65lsy2b" },
    { "M",
        "5B89 5BA4 5948 7F8E 6075 002D 0077 0069 0074 0068 002D 0053 0055 0050 0045 0052 002D 004D 004F 004E 004B 0045 "
        "0059 0053",
        "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n" },
    { "N",
        "0048 0065 006C 006C 006F 002D 0041 006E 006F 0074 0068 0065 0072 002D 0057 0061 0079 002D 305D 308C 305E 308C "
        "306E 5834 6240",
        "Hello-Another-Way--fc4qua05auwb3674vfr0b" },
    { "O", "3072 3068 3064 5C4B 6839 306E 4E0B 0032", "2-u9tlzr9756bt3uc0v" },
    { "P", "004D 0061 006A 0069 3067 004B 006F 0069 3059 308B 0035 79D2 524D", "MajiKoi5-783gue6qz075azm5e" },
    { "Q", "30D1 30D5 30A3 30FC 0064 0065 30EB 30F3 30D0", "de-jg4avhby1noc0d" },
    { "R", "305D 306E 30B9 30D4 30FC 30C9 3067", "d9juau41awczczp" },
    { "S", "002D 003E 0020 0024 0031 002E 0030 0030 0020 003C 002D", "-> $1.00 <--" },
};

} // namespace

// Every sample of the standard encodes to its Punycode string and decodes back.
TEST(Punycode, StandardSamplesRoundTrip)
{
    for (const PunycodeSample& sample : rfc3492Samples) {
        const QString text = fromCodePoints(sample.codePoints);
        const QString punycode = QString::fromLatin1(sample.punycode);
        // Only the Russian sample sets a separate encoding: its Punycode has a capital D. Decoding
        // still gets the capital, so that row also proves that digits are read in either case.
        const QString expectedEncoding
            = QString::fromLatin1(sample.encodedIfDifferent ? sample.encodedIfDifferent : sample.punycode);
        EXPECT_EQ(Idna::punycodeEncode(text), std::optional<QString>(expectedEncoding)) << sample.name;
        // The decoder gets the sample's own string, not the encoder's output, so an error made the
        // same way in both directions cannot cancel out.
        EXPECT_EQ(Idna::punycodeDecode(punycode), std::optional<QString>(text)) << sample.name;
    }
}

// Malformed input gives no result instead of a guess.
TEST(Punycode, BadInputDecodesToNothing)
{
    // Digits run from a = 0 to z = 25, then 0 = 26 to 9 = 35. In "zz" both digits reach their
    // threshold of 1, which means another digit must follow, but the string ends there.
    const char* const bad[] = {
        "-abc", // the only delimiter is the first character
        "\xC3\xBC-abc", // a non-basic code point before the delimiter
        "ab!c", // not a digit
        "zz", // ends inside a number
        "zzzzzzzzzzzzzzzzzzzzzzzz", // overflows 32 bits
        "99999999a", // a code point beyond U+10FFFF
    };
    for (const char* input : bad)
        EXPECT_FALSE(Idna::punycodeDecode(QString::fromUtf8(input)).has_value()) << input;
}

// Deltas that no longer fit 32 bits give no result.
TEST(Punycode, EncodingOverflowGivesNothing)
{
    // The delta is the code point distance times the characters already handled plus one:
    // (0x10FFFF - 0x80) * 4001 = 4,457,045,983, above the 32-bit maximum of 4,294,967,295. With
    // far fewer letters, 3,000 for instance, it would fit and the test would prove nothing.
    QString text(4000, u'a');
    text.append(QString::fromUcs4(U"\U0010FFFF", 1));
    EXPECT_FALSE(Idna::punycodeEncode(text).has_value());
}

// Characters mapped to nothing do not reach the encoding.
TEST(Punycode, IgnoredCharactersAreDeleted)
{
    EXPECT_EQ(Idna::deleteIgnoredCharacters(QString::fromUtf8("a\u00ADb\u200Bc\uFE0F\uFEFFd")), QStringLiteral("abcd"));
    // The encoder is called directly here, so it has to drop the zero width space itself; left in,
    // that character would add digits of its own.
    EXPECT_EQ(Idna::punycodeEncode(QString::fromUtf8("b\u200B\u00FCcher")),
        Idna::punycodeEncode(QString::fromUtf8("b\u00FCcher")));
}

// Host names to their ASCII form, label by label.
TEST(Idna, ToAscii)
{
    // Plain ASCII labels keep their case, while a label that needs encoding is lowered first. User
    // part, port and empty labels pass through, and the leading space goes. For "bücher" the delta
    // is (0xFC - 0x80) * 6 + 1 = 745, written as the digits 10, 21, 0, which gives "kva" after
    // "bcher-".
    struct Case {
        const char* host;
        const char* ascii;
    } const cases[] = {
        { "WWW.Example.COM", "WWW.Example.COM" },
        { "www.b\u00FCcher.de", "www.xn--bcher-kva.de" },
        { "M\u00DCNCHEN.de", "xn--mnchen-3ya.de" },
        { "m\u00FCnchen.DE", "xn--mnchen-3ya.DE" },
        { "user@b\u00FCcher.de", "user@xn--bcher-kva.de" },
        { "b\u00FCcher.de:8080", "xn--bcher-kva.de:8080" },
        { " www.example.com", "www.example.com" },
        { "a..b", "a..b" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Idna::toAscii(QString::fromUtf8(c.host)), QString::fromUtf8(c.ascii)) << c.host;
}

// Compatibility mapping folds full-width letters only when asked to.
TEST(Idna, CompatibilityMapping)
{
    // Full-width e and x. Folded, the label is plain ASCII and needs no prefix; unfolded, it is
    // still non-ASCII and has to be encoded, so checking the prefix is enough.
    const QString fullWidth = QString::fromUtf8("\uFF45\uFF58.com");
    EXPECT_EQ(Idna::toAscii(fullWidth, Idna::CompatibilityMapping::On), QStringLiteral("ex.com"));
    EXPECT_TRUE(Idna::toAscii(fullWidth, Idna::CompatibilityMapping::Off).startsWith(u"xn--"));
}

// "xn--" labels back to Unicode; a label that does not decode is kept, never dropped.
TEST(Idna, ToUnicode)
{
    // The prefix is recognised in either case. The bodies "ab!c" and "zz" are also in the list of
    // bad Punycode above; here such a label must come back with its prefix, and its neighbours
    // untouched.
    struct Case {
        const char* host;
        const char* unicode;
    } const cases[] = {
        { "www.xn--bcher-kva.de", "www.b\u00FCcher.de" },
        { "XN--bcher-kva.de", "b\u00FCcher.de" },
        { "www.example.com", "www.example.com" },
        { "xn--ab!c.example.com", "xn--ab!c.example.com" },
        { "a.xn--zz.b", "a.xn--zz.b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Idna::toUnicode(QString::fromUtf8(c.host)), QString::fromUtf8(c.unicode)) << c.host;
}
