/*
 * Streams QVariant trees through a binary property list writer into a QIODevice, then checks the
 * bytes or reads them back with PropertyList. An add call returns a reference that a later
 * container call takes, so members are written before their container, and `finish` comes last
 * with the root. `writeTree` applies that order recursively, `streamTree` runs it on a memory
 * buffer, and `trailerNumber` reads the widths the file announces. The failure cases expect an
 * error to stick: once an add call has failed, `finish` fails too, even for a valid root.
 */
#include "platform/BinaryPropertyListWriter.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using ObjectRef = BinaryPropertyListWriter::ObjectRef;

// Writes a QVariant tree the way a streaming caller does: members first, then their container.
ObjectRef writeTree(BinaryPropertyListWriter& writer, const QVariant& value)
{
    // The stored type id decides, without conversion. A plain int has the id Int and ends in the
    // default branch, so trees must hold their integers as qint64.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return writer.addBoolean(value.toBool());
    case QMetaType::LongLong:
        return writer.addInteger(value.toLongLong());
    case QMetaType::Double:
        return writer.addReal(value.toDouble());
    case QMetaType::QDateTime:
        return writer.addDate(value.toDateTime());
    case QMetaType::QByteArray:
        return writer.addData(value.toByteArray());
    case QMetaType::QString:
        return writer.addString(value.toString());
    case QMetaType::QVariantList: {
        std::vector<ObjectRef> items;
        for (const QVariant& item : value.toList())
            items.push_back(writeTree(writer, item));
        return writer.addArray(items);
    }
    case QMetaType::QVariantMap: {
        std::vector<ObjectRef> keys;
        std::vector<ObjectRef> values;
        // Held in a variable because `toMap` returns by value and the iterators need one map that
        // lives through the loop.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys and values are pushed in step, because position n in one list belongs to
            // position n in the other.
            keys.push_back(writer.addSharedString(it.key()));
            values.push_back(writeTree(writer, it.value()));
        }
        return writer.addDictionary(keys, values);
    }
    default:
        ADD_FAILURE() << "no writer call for " << value.metaType().name();
        return {};
    }
}

Result<QByteArray> streamTree(const QVariant& tree, const BinaryPropertyListWriter::Layout& layout = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryPropertyListWriter writer(&buffer, layout);
    const ObjectRef root = writeTree(writer, tree);
    // The bytes are complete only after `finish`, so the buffer is read after it has succeeded.
    Result<void> finished = writer.finish(root);
    if (!finished)
        return finished.error();
    return buffer.data();
}

// Reads a big-endian number of `size` bytes, at most 8, that starts `at` bytes into the trailer,
// the last 32 bytes of the file. The bytes 01 2D give 1, then 1 * 256 + 45 = 301. The cast to
// uchar keeps bytes above 7F from being sign-extended into the result. The input must hold at
// least 32 bytes.
quint64 trailerNumber(const QByteArray& bytes, int at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uchar(bytes[bytes.size() - 32 + at + i]);
    return value;
}

QVariantMap everyStreamedType()
{
    // Both long texts end in characters that differ from their fill, so a lost or misplaced tail
    // shows up in the comparison.
    const QString longAscii = QString(700'000, QLatin1Char('a')) + QStringLiteral("end");
    const QString longWide = QString(600'000, QChar(0x00E9)) + QStringLiteral("\u65E5");
    // The integers sit around the points where the stored width changes: 255 and 256, 65536, 2^32.
    // A text of 15 characters is the shortest whose length no longer fits in the marker byte. The
    // data is given its length of 10 because it starts with a zero byte, which would otherwise end
    // it. The 1990 date lies before the 2001 reference date, so its stored number is negative.
    return QVariantMap {
        { "ascii", QStringLiteral("plain text") },
        { "ascii of 15", QStringLiteral("fifteen chars!!") },
        { "non-ascii", QStringLiteral("Grüße <&> 日本 \U0001F600") },
        { "empty string", QString() },
        { "long ascii", longAscii },
        { "long non-ascii", longWide },
        { "true", true },
        { "false", false },
        { "zero", qint64(0) },
        { "one byte", qint64(255) },
        { "two bytes", qint64(256) },
        { "four bytes", qint64(65536) },
        { "eight bytes", qint64(1) << 32 },
        { "minus one", qint64(-1) },
        { "negative", qint64(-70000) },
        { "largest", std::numeric_limits<qint64>::max() },
        { "smallest", std::numeric_limits<qint64>::min() },
        { "file size", qint64(5'000'000'000) },
        { "real", 2.5 },
        { "negative real", -0.125 },
        { "third", 1.0 / 3.0 },
        { "date", QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2, 250), Qt::UTC) },
        { "early date", QDateTime(QDate(1990, 6, 1), QTime(0, 0, 1), Qt::UTC) },
        { "data", QByteArray("\x00\x01\xff binary", 10) },
        { "long data", QByteArray(70'000, '\x7f') },
        { "empty data", QByteArray() },
        { "empty array", QVariantList() },
        { "empty dictionary", QVariantMap() },
        { "long array", QVariantList(20, QVariant(qint64(3))) },
        { "nested", QVariantMap { { "list", QVariantList { "a", qint64(1), QVariantMap { { "deep", true } } } } } },
    };
}

} // namespace

// Every type written by the stream reads back equal through the library reader.
TEST(BinaryPropertyListWriter, EveryTypeRoundTrips)
{
    const QVariantMap tree = everyStreamedType();
    const Result<QByteArray> bytes = streamTree(tree);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message.toStdString();
    EXPECT_TRUE(bytes.value().startsWith("bplist00"));
    const Result<QVariant> parsed = PropertyList::parse(bytes.value());
    ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
    const QVariantMap read = parsed.value().toMap();
    // The loop below walks only the expected keys, so an extra key in the result would be noticed
    // only here.
    ASSERT_EQ(read.keys(), tree.keys());
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
}

// Every width of references and offsets the trailer can announce reads back; the smallest that
// fits is chosen unless a wider one is asked for.
TEST(BinaryPropertyListWriter, ReferenceAndOffsetWidths)
{
    struct Case {
        const char* name;
        int items;
        // In order: the number of objects announced, the least reference width and the least
        // offset width, both in bytes.
        BinaryPropertyListWriter::Layout layout;
        int referenceSize;
        int offsetSize;
    };
    // The reference width follows the announced count, not the count written: 2^33 announced gives
    // 8 bytes for 3 items, and no announcement gives 4. The offset width follows the size of the
    // output: ten short strings stay below 256 bytes and need 1, while 300 pass that limit and
    // need 2. Widths step through 1, 2, 4 and 8, so the 70,000 items get 4-byte offsets although 3
    // bytes would hold them.
    const Case cases[] = {
        { "small, announced", 10, { 100, 1, 1 }, 1, 1 },
        { "past 255 objects", 300, { 400, 1, 1 }, 2, 2 },
        { "past 65535 objects", 70'000, { 70'002, 1, 1 }, 4, 4 },
        { "unannounced", 10, {}, 4, 1 },
        { "wide references", 10, { 100, 8, 1 }, 8, 1 },
        { "wide offsets", 10, { 100, 1, 8 }, 1, 8 },
        { "two-byte offsets asked", 10, { 100, 2, 2 }, 2, 2 },
        { "past 2^32 objects announced", 3, { quint64(1) << 33, 1, 1 }, 8, 1 },
    };
    for (const Case& c : cases) {
        QVariantList list;
        for (int i = 0; i < c.items; ++i)
            list.append(QStringLiteral("item %1").arg(i));
        const Result<QByteArray> bytes = streamTree(list, c.layout);
        ASSERT_TRUE(bytes.ok()) << c.name << ": " << bytes.error().message.toStdString();
        EXPECT_EQ(trailerNumber(bytes.value(), 6, 1), quint64(c.offsetSize)) << c.name;
        EXPECT_EQ(trailerNumber(bytes.value(), 7, 1), quint64(c.referenceSize)) << c.name;
        // Each item is an object of its own and the array adds one, so 300 items make 301 objects.
        EXPECT_EQ(trailerNumber(bytes.value(), 8, 8), quint64(c.items + 1)) << c.name;
        const Result<QVariant> parsed = PropertyList::parse(bytes.value());
        ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().message.toStdString();
        EXPECT_EQ(parsed.value().toList(), list) << c.name;
    }
}

// Repeated keys, booleans, small integers and shared strings are written once, and a container
// may name the same member twice.
TEST(BinaryPropertyListWriter, RepeatedValuesAreWrittenOnce)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryPropertyListWriter writer(&buffer);
    const ObjectRef key = writer.addSharedString(QStringLiteral("status"));
    EXPECT_EQ(writer.addSharedString(QStringLiteral("status")), key);
    EXPECT_EQ(writer.addBoolean(true), writer.addBoolean(true));
    EXPECT_EQ(writer.addInteger(-1), writer.addInteger(-1));
    EXPECT_EQ(writer.addInteger(1023), writer.addInteger(1023));
    // 1024 is past the range of shared integers, so each of these two calls writes a new object.
    EXPECT_NE(writer.addInteger(1024), writer.addInteger(1024));
    // One each for the key, true, -1 and 1023, and two for 1024.
    EXPECT_EQ(writer.objectCount(), 6u);
    const ObjectRef text = writer.addString(QLatin1StringView("404 Not Found"));
    const ObjectRef first = writer.addDictionary(std::vector { key }, std::vector { text });
    // A caller may keep plain indices and hand the members over one by one.
    const quint64 kept = first.index();
    // The callback is asked once per position and ignores which one, so both members name the same
    // dictionary. `reference` turns the kept index back into a reference of this writer.
    const ObjectRef root = writer.addArray(2, [&](quint64) { return writer.reference(kept); });
    ASSERT_TRUE(writer.finish(root).ok());
    const Result<QVariant> parsed = PropertyList::parse(buffer.data());
    ASSERT_TRUE(parsed.ok());
    const QVariantMap entry { { "status", QStringLiteral("404 Not Found") } };
    EXPECT_EQ(parsed.value(), QVariant(QVariantList { entry, entry }));
}

namespace {

// A device that accepts a number of bytes and then fails, as a full disc does.
class FullDevice final : public QIODevice {
public:
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        // QIODevice refuses writes while it is not open, so the device opens itself and can be
        // handed straight to a writer.
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A block that does not fit is refused whole and leaves the room unchanged, so a smaller
        // block could still succeed later. With 100 bytes left, 150 fails and 80 then passes. The
        // writer therefore has to remember the failure itself.
        if (size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

} // namespace

// A failure makes `finish` answer an error, whatever comes after it.
TEST(BinaryPropertyListWriter, FailuresReachFinish)
{
    {
        // More objects than announced: references would not fit their width.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BinaryPropertyListWriter writer(&buffer, { 2, 1, 1 });
        writer.addString(QStringLiteral("a"));
        const ObjectRef b = writer.addString(QStringLiteral("b"));
        EXPECT_FALSE(writer.addString(QStringLiteral("c")).isValid());
        // `b` is a valid root, so the error can only come from the refused third string.
        EXPECT_FALSE(writer.finish(b).ok());
    }
    {
        // A reference made by another writer names nothing here.
        QBuffer other;
        other.open(QIODevice::WriteOnly);
        BinaryPropertyListWriter elsewhere(&other);
        elsewhere.addString(QStringLiteral("a"));
        const ObjectRef foreign = elsewhere.addString(QStringLiteral("b"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BinaryPropertyListWriter writer(&buffer);
        const ObjectRef own = writer.addString(QStringLiteral("a"));
        // `foreign` is the second object of the other writer, while this one has written a single
        // object, so its index lies past the end here.
        EXPECT_FALSE(writer.addArray(std::vector { own, foreign }).isValid());
        EXPECT_FALSE(writer.finish(own).ok());
    }
    {
        // Members of an array handed over one by one must already be written.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BinaryPropertyListWriter writer(&buffer);
        // The callback writes its string only after the array has been started, too late for it to
        // be a member.
        const ObjectRef list = writer.addArray(1, [&](quint64) { return writer.addString(QStringLiteral("late")); });
        EXPECT_FALSE(list.isValid());
        EXPECT_FALSE(writer.finish(writer.addBoolean(true)).ok());
    }
    {
        QBuffer closed;
        BinaryPropertyListWriter writer(&closed);
        EXPECT_FALSE(writer.finish(writer.addBoolean(true)).ok());
    }
    {
        // The disc fills after the first megabyte has gone out.
        FullDevice device(1 << 20);
        BinaryPropertyListWriter writer(&device);
        std::vector<ObjectRef> items;
        // Each address takes at least 35 bytes, so the strings alone come to about 7 MB, far
        // beyond the room of 1 MiB.
        for (int i = 0; i < 200'000; ++i)
            items.push_back(writer.addString(QStringLiteral("https://www.example.com/page-%1.html").arg(i)));
        const Result<void> finished = writer.finish(writer.addArray(items));
        ASSERT_FALSE(finished.ok());
        // The device's own error must survive the many add calls made after it and the array built
        // from their references.
        EXPECT_EQ(finished.error().kind, ErrorKind::Io);
        EXPECT_TRUE(finished.error().message.contains(QLatin1String("No space left")))
            << finished.error().message.toStdString();
    }
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BinaryPropertyListWriter writer(&buffer);
        EXPECT_FALSE(writer.addDate(QDateTime()).isValid());
        EXPECT_FALSE(writer.finish(writer.addBoolean(true)).ok());
    }
}

// The writer streams into an atomic file: nothing replaces the target until it is committed.
TEST(BinaryPropertyListWriter, WritesIntoSaveFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.plist"));
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    BinaryPropertyListWriter writer(&file);
    const QVariantMap tree { { "KstvUrls", QVariantList { QVariantMap { { "p", QStringLiteral("0x1") } } } } };
    ASSERT_TRUE(writer.finish(writeTree(writer, tree)).ok());
    // `finish` completes the data but does not commit the file. Until the caller commits, the
    // bytes are in QSaveFile's temporary file and the target does not exist.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(file.commit());
    const Result<QVariant> read = PropertyList::readFile(path);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read.value(), QVariant(tree));
}

// Latin-1 text beyond ASCII is stored as UTF-16 like any other.
TEST(BinaryPropertyListWriter, Latin1TextBeyondAscii)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryPropertyListWriter writer(&buffer);
    // The byte E9 is é in Latin-1, above the ASCII limit of 7F. The text compares equal to the
    // UTF-16 literal below only if that byte was widened to U+00E9.
    const ObjectRef root = writer.addArray(std::vector {
        writer.addString(QLatin1StringView("0x7f3a00")), writer.addString(QLatin1StringView("caf\xe9")) });
    ASSERT_TRUE(writer.finish(root).ok());
    const Result<QVariant> parsed = PropertyList::parse(buffer.data());
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value(), QVariant(QVariantList { QStringLiteral("0x7f3a00"), QStringLiteral("café") }));
}
