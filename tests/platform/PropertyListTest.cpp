/*
 * Checks that property lists survive a round trip through XML and binary, and that bad bytes or
 * unsupported values come back as an error in the Result. everyType() feeds the round trips and,
 * cut short, the malformed cases. The nested-array helpers write their documents byte by byte, so
 * that depth and cycles can be chosen without going through the serializer under test.
 */
#include "platform/PropertyList.h"

#include "platform/Dates.h"

#include "../support/TestSupport.h"

#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The values are picked for their edges: 1 << 40 does not fit 32 bits, 0.1 and 1/3 have no exact
// binary form and so show lost digits, and the 1990 date lies before the 2001 reference date,
// giving negative seconds. The data holds a zero byte, so its length of 10 is given explicitly;
// without it the bytes would end at once.
QVariantMap everyType()
{
    return QVariantMap {
        { "string", QStringLiteral("Grüße <&> \"quoted\" 日本") },
        { "empty string", QString() },
        { "true", true },
        { "false", false },
        { "int", qint64(42) },
        { "negative", qint64(-7) },
        { "large", qint64(1) << 40 },
        { "real", 2.5 },
        { "negative real", -0.125 },
        { "inexact real", 0.1 },
        { "third", 1.0 / 3.0 },
        { "date", QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2), Qt::UTC) },
        { "early date", QDateTime(QDate(1990, 6, 1), QTime(0, 0, 1), Qt::UTC) },
        { "data", QByteArray("\x00\x01\xff binary", 10) },
        { "empty array", QVariantList() },
        { "empty dictionary", QVariantMap() },
        { "nested", QVariantMap { { "list", QVariantList { "a", qint64(1), QVariantMap { { "deep", true } } } } } },
    };
}

// A binary property list of `depth` arrays, each holding the next; with `cycle` the innermost
// array holds the outermost again.
QByteArray nestedBinaryArrays(quint32 depth, bool cycle = false)
{
    // Object i is the array at depth i, so the root is object 0. With a depth of 2 the arrays
    // start at offsets 8 and 13 (one marker byte and a four-byte reference apart), and the offset
    // table starts at 14.
    QByteArray bytes = "bplist00";
    QList<quint32> offsets;
    // Most significant byte first, as the format requires: the value 1 in 4 bytes is 00 00 00 01.
    auto appendBigEndian = [&bytes](quint64 value, int size) {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    };
    for (quint32 i = 0; i < depth; ++i) {
        offsets.append(quint32(bytes.size()));
        const bool last = i + 1 == depth;
        // 0xA0 marks an array of no items and 0xA1 an array of one. The innermost is empty unless
        // it has to point back to object 0.
        bytes.append(char(last && !cycle ? 0xA0 : 0xA1));
        if (!last || cycle)
            appendBigEndian(last ? 0 : i + 1, 4);
    }
    const quint64 tableOffset = quint64(bytes.size());
    for (quint32 offset : offsets)
        appendBigEndian(offset, 4);
    // The trailer is the last 32 bytes: six zero bytes, the width of a table offset, the width of
    // an object reference, then the object count, the root's number and the table's position. Both
    // widths are 4 because 200000 objects cannot be numbered in two bytes; they must match the
    // sizes written above.
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(4));
    bytes.append(char(4));
    appendBigEndian(depth, 8);
    appendBigEndian(0, 8);
    appendBigEndian(tableOffset, 8);
    return bytes;
}

QByteArray nestedXmlArrays(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth)
        + QByteArray("</array>").repeated(depth) + "</plist>";
}

}

// Every value type comes back equal from both formats.
TEST(PropertyList, RoundTripsEveryTypeInBothFormats)
{
    for (const auto format : { PropertyList::Format::Xml, PropertyList::Format::Binary }) {
        const Result<QByteArray> bytes = PropertyList::serialize(everyType(), format);
        ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
        const Result<QVariantMap> back = PropertyList::parseDictionary(bytes.value());
        ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
        const QVariantMap expected = everyType();
        // Comparing key by key lets a failure name the value and format at fault; the size check
        // afterwards catches keys that were added.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(back.value().value(it.key()), it.value()) << it.key().toStdString() << " format " << int(format);
        EXPECT_EQ(back.value().size(), expected.size());
    }
}

// The binary form is detected from its bytes; the keyed-archive reference type survives.
TEST(PropertyList, DetectsFormatAndKeepsUids)
{
    const QVariantList value { QVariant::fromValue(PlistUid { 7 }), "x" };
    const QByteArray binary = PropertyList::serialize(value, PropertyList::Format::Binary).value();
    EXPECT_TRUE(binary.startsWith("bplist00"));
    const QVariantList back = PropertyList::parse(binary).value().toList();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].value<PlistUid>(), PlistUid { 7 });
    EXPECT_EQ(back[1].toString(), "x");
}

// Dates count from 2001-01-01 UTC: the XML text and the stored seconds agree.
TEST(PropertyList, DatesCountFromTheReferenceDate)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><array>"
                           "<date>2001-01-01T00:00:00Z</date><date>2024-01-31T15:45:02Z</date>"
                           "</array></plist>";
    const QVariantList dates = PropertyList::parse(xml).value().toList();
    ASSERT_EQ(dates.size(), 2);
    EXPECT_EQ(dates[0].toDateTime(), Dates::referenceDate());
    EXPECT_EQ(dates[1].toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2), Qt::UTC));

    // No format is given here, and the result is searched as XML text, so this also relies on XML
    // being the default.
    const QByteArray written = PropertyList::serialize(QVariantList { dates[1] }).value();
    EXPECT_TRUE(written.contains("<date>2024-01-31T15:45:02Z</date>")) << written.toStdString();
}

// Malformed input is an error, never a crash.
TEST(PropertyList, MalformedInputIsAnError)
{
    const QByteArray valid = PropertyList::serialize(everyType(), PropertyList::Format::Binary).value();
    // These cover empty and foreign bytes, XML that stops early or closes the wrong tag, a binary
    // header with nothing or only a dictionary marker behind it, and a valid file cut in half or
    // within its 32-byte trailer.
    const QByteArray cases[] = {
        QByteArray(),
        "garbage",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        "<plist><dict><key>a</key><integer>1</integer></array></plist>",
        "bplist00",
        QByteArray("bplist00\xd1\x01\x02", 11),
        valid.left(valid.size() / 2),
        valid.left(valid.size() - 10),
    };
    for (const QByteArray& bytes : cases) {
        const Result<QVariant> parsed = PropertyList::parse(bytes);
        EXPECT_FALSE(parsed.ok()) << bytes.toStdString();
    }
    // The bytes are a valid list, but the root is an array, which parseDictionary() must refuse.
    EXPECT_FALSE(PropertyList::parseDictionary(PropertyList::serialize(QVariantList { 1 }).value()).ok());
}

// Nesting deep enough to exhaust the stack inside the library is refused up front; ordinary
// nesting still reads.
TEST(PropertyList, RefusesHostileNesting)
{
    EXPECT_TRUE(PropertyList::parse(nestedXmlArrays(100)).ok());
    EXPECT_TRUE(PropertyList::parse(nestedBinaryArrays(100)).ok());
    EXPECT_FALSE(PropertyList::parse(nestedXmlArrays(100000)).ok());
    EXPECT_FALSE(PropertyList::parse(nestedBinaryArrays(200000)).ok());
    // Only three objects, yet following them never ends, so a limit on the object count or file
    // size would not catch this.
    EXPECT_FALSE(PropertyList::parse(nestedBinaryArrays(3, true)).ok());
}

// Values with no property-list form are refused rather than written half.
TEST(PropertyList, UnsupportedValuesFailToSerialise)
{
    EXPECT_FALSE(PropertyList::serialize(QVariant()).ok());
    // The null sits inside an array inside a dictionary, so the check has to reach nested values
    // and fail the whole.
    EXPECT_FALSE(PropertyList::serialize(QVariantMap { { "a", QVariantList { QVariant() } } }).ok());
    // A date is a supported type, but this one is invalid and has no moment to write.
    EXPECT_FALSE(PropertyList::serialize(QDateTime()).ok());
    EXPECT_EQ(PropertyList::serialize(QVariant::fromValue(QSize(1, 1))).error().kind, ErrorKind::Unsupported);
}

// Files are written and read back; a missing file is NotFound.
TEST(PropertyList, FilesRoundTrip)
{
    // The folder "a" does not exist yet, so writeFile() has to create it.
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, everyType(), PropertyList::Format::Binary).ok());
    EXPECT_EQ(PropertyList::readFile(path).value().toMap().value("int").toLongLong(), 42);
    EXPECT_EQ(PropertyList::readFile(dir.path() + "/missing.plist").error().kind, ErrorKind::NotFound);
}
