/*
 * Builds keyed archives in memory and checks what KeyedArchive makes of them. An archive is a flat
 * list of objects that name each other by index, so the tests add objects to a builder, receive
 * references to them, and pass the root's reference on to get a finished archive. Good archives go
 * through binary property list bytes and are compared with the plain values expected; damaged ones
 * are mostly handed over as maps, which lets a test break one entry at a time. References belong
 * to the builder that issued them and mean nothing in another one.
 */
#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The PlistUid type is what sets a reference apart from an ordinary integer in the archive. Index
// 0 names "$null"; the index is not checked, so tests can also make references that lead nowhere.
QVariant archiveUid(quint64 index) { return QVariant::fromValue(PlistUid { index }); }

// Builds the "$objects" of an archive the way the archiver lays them out: "$null" first, class
// descriptions shared, members before or after their containers as they come.
class ArchiveBuilder {
public:
    // Appends the object and returns a reference to its slot. Slot 0 is taken by "$null", so the
    // first object added gets 1. Equal objects are not merged: adding a string twice gives two
    // slots, and sharing one means reusing its reference.
    QVariant add(const QVariant& object)
    {
        m_objects.append(object);
        return archiveUid(quint64(m_objects.size() - 1));
    }
    // The first request for a name adds its description to the objects, and later ones return the
    // same reference. The description therefore takes a slot: the first NSArray of a new builder,
    // if empty, has its class in slot 1 and itself in slot 2, and a second one lands in slot 3.
    QVariant classNamed(const QString& name)
    {
        if (!m_classes.contains(name))
            m_classes.insert(
                name, add(QVariantMap { { "$classname", name }, { "$classes", QVariantList { name, "NSObject" } } }));
        return m_classes.value(name);
    }
    // The fields come by value because "$class" is inserted into them; a "$class" given by the
    // caller is replaced. The class is looked up before the object is added, so a new description
    // precedes its first instance.
    QVariant instance(const QString& className, QVariantMap fields)
    {
        fields.insert(QStringLiteral("$class"), classNamed(className));
        return add(fields);
    }
    // The items should be references made by add() or archiveUid(). Nothing checks this, and the
    // refusal tests use that to put a plain string in the list. The class name can be changed
    // because other collections use the same field.
    QVariant array(const QVariantList& items, const QString& className = QStringLiteral("NSArray"))
    {
        return instance(className, { { "NS.objects", items } });
    }
    // Key and value belong together by position. Lists of different lengths are stored as given,
    // which the refusal tests rely on.
    QVariant dictionary(const QVariantList& keys, const QVariantList& values)
    {
        return instance(QStringLiteral("NSMutableDictionary"), { { "NS.keys", keys }, { "NS.objects", values } });
    }
    // Reserves a slot to fill later, so an object can name one that follows it (or itself).
    qsizetype reserve()
    {
        // Returns the bare index, since fill() needs it; callers wrap it with archiveUid() to
        // refer to the slot. Until it is filled, the slot holds an invalid QVariant.
        m_objects.append(QVariant());
        return m_objects.size() - 1;
    }
    // The slot must come from reserve(). References already handed out for it stay valid, because
    // the object is replaced in place and no other one moves.
    void fill(qsizetype slot, const QVariant& object) { m_objects[slot] = object; }

    // Can be called with any root reference, even a bad one. The result has its own copy of the
    // objects, so the root and all it refers to must be added before this call.
    QVariantMap archive(const QVariant& root) const
    {
        return QVariantMap {
            { "$archiver", QStringLiteral("NSKeyedArchiver") },
            { "$version", qint64(100000) },
            { "$top", QVariantMap { { "root", root } } },
            { "$objects", m_objects },
        };
    }
    QByteArray bytes(const QVariant& root) const
    {
        Result<QByteArray> bytes = PropertyList::serialize(archive(root), PropertyList::Format::Binary);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded
        // here and the test goes on with empty bytes.
        EXPECT_TRUE(bytes.ok());
        return bytes.valueOr({});
    }

private:
    // Objects are only appended or replaced in place, so an index stays right for the builder's
    // lifetime. The initial "$null" must remain first, because reference 0 stands for null.
    QVariantList m_objects { QStringLiteral("$null") };
    // Class name to the reference of its description, so that instances of one class share a
    // single description.
    QHash<QString, QVariant> m_classes;
};

} // namespace

// A scan-data dictionary as an older version archived it reads back as the plain property list.
TEST(KeyedArchive, ReadsArchivedScanData)
{
    ArchiveBuilder a;
    // One string object, referred to by the record and by the set below, so sharing across
    // containers is covered as well.
    const QVariant pageId = a.add(QStringLiteral("0x6000012a"));
    // A string stored as an instance with a class, unlike the bare strings around it. Both forms
    // must read back as plain strings.
    const QVariant status
        = a.instance(QStringLiteral("NSMutableString"), { { "NS.string", QStringLiteral("200 OK") } });
    // The size of 5,000,000,000 does not fit in 32 bits, so a narrowed integer would be noticed.
    // The value 0.25 is exact in binary and can be compared for equality.
    const QVariant record
        = a.dictionary({ a.add(QStringLiteral("p")), a.add(QStringLiteral("status")),
                           a.add(QStringLiteral("fileSizeBytes")), a.add(QStringLiteral("isHTML")),
                           a.add(QStringLiteral("responseTimeInterval")), a.add(QStringLiteral("inboundInstances")) },
            { pageId, status, a.add(qint64(5'000'000'000)), a.add(false), a.add(0.25), a.array({}, "NSMutableArray") });
    // The time counts seconds from the start of 2001 in UTC. 728,000,000.5 is 8,425 days plus
    // 80,000.5 seconds: 26 January 2024, 22:13:20 and 500 milliseconds, as expected below.
    const QVariant checked = a.instance(QStringLiteral("NSDate"), { { "NS.time", 728'000'000.5 } });
    // The same record is listed twice by one reference and must appear twice in the result.
    // "missing" refers to "$null": its key has to stay, with an invalid value. The set has a
    // single member, so the order of sets does not matter here.
    const QVariant root
        = a.dictionary({ a.add(QStringLiteral("KstvUrls")), a.add(QStringLiteral("orphanCollection")),
                           a.add(QStringLiteral("checked")), a.add(QStringLiteral("thumbnail")),
                           a.add(QStringLiteral("missing")), a.add(QStringLiteral("scanningHttpsSite")) },
            { a.array({ record, record }),
                a.instance(QStringLiteral("NSSet"), { { "NS.objects", QVariantList { pageId } } }), checked,
                a.instance(QStringLiteral("NSData"), { { "NS.data", QByteArray("\x89PNG", 4) } }), archiveUid(0),
                a.add(true) });

    const Result<QVariant> read = KeyedArchive::decode(a.bytes(root));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const QVariantMap expectedRecord {
        { "p", QStringLiteral("0x6000012a") },
        { "status", QStringLiteral("200 OK") },
        { "fileSizeBytes", qint64(5'000'000'000) },
        { "isHTML", false },
        { "responseTimeInterval", 0.25 },
        { "inboundInstances", QVariantList() },
    };
    const QVariantMap expected {
        { "KstvUrls", QVariantList { expectedRecord, expectedRecord } },
        { "orphanCollection", QVariantList { QStringLiteral("0x6000012a") } },
        { "checked", QDateTime(QDate(2024, 1, 26), QTime(22, 13, 20, 500), Qt::UTC) },
        { "thumbnail", QByteArray("\x89PNG", 4) },
        { "missing", QVariant() },
        { "scanningHttpsSite", true },
    };
    // Compares the whole tree at once, so a lost or additional key fails just as a wrong value
    // does.
    EXPECT_EQ(read.value(), QVariant(expected));
}

// Each root kind decodes to its plain value; "$null" and NSNull to an invalid QVariant.
TEST(KeyedArchive, DecodesEachKind)
{
    // The root is made by a function because references are valid only in the builder that issued
    // them; each case gets a fresh one.
    struct Case {
        const char* name;
        std::function<QVariant(ArchiveBuilder&)> root;
        QVariant expected;
    };
    const Case cases[] = {
        { "string", [](ArchiveBuilder& a) { return a.add(QStringLiteral("Grüße")); }, QStringLiteral("Grüße") },
        { "string from bytes",
            [](ArchiveBuilder& a) {
                // The bytes c3 a9 are the UTF-8 form of é, so reading them in a single-byte
                // encoding would give two characters.
                return a.instance(QStringLiteral("NSString"), { { "NS.bytes", QByteArray("caf\xc3\xa9") } });
            },
            QStringLiteral("café") },
        { "integer", [](ArchiveBuilder& a) { return a.add(qint64(-3)); }, qint64(-3) },
        { "plain data", [](ArchiveBuilder& a) { return a.add(QByteArray("ab")); }, QByteArray("ab") },
        { "null reference", [](ArchiveBuilder&) { return archiveUid(0); }, QVariant() },
        { "NSNull", [](ArchiveBuilder& a) { return a.instance(QStringLiteral("NSNull"), {}); }, QVariant() },
        { "ordered set",
            [](ArchiveBuilder& a) {
                return a.array({ a.add(qint64(1)), a.add(qint64(2)) }, QStringLiteral("NSMutableOrderedSet"));
            },
            QVariantList { qint64(1), qint64(2) } },
        { "empty dictionary", [](ArchiveBuilder& a) { return a.dictionary({}, {}); }, QVariantMap() },
    };
    for (const Case& c : cases) {
        ArchiveBuilder a;
        // Must run before bytes(), as this call is what adds the case's objects to the builder.
        const QVariant root = c.root(a);
        const Result<QVariant> read = KeyedArchive::decode(a.bytes(root));
        // Stops the test at the first case that does not decode, since value() below needs a
        // successful result.
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().message.toStdString();
        EXPECT_EQ(read.value(), c.expected) << c.name;
    }
}

// Damaged and hostile archives are refused with a message that says what is wrong.
TEST(KeyedArchive, RefusesHostileArchives)
{
    // Each function returns a whole archive, not just a root, so that a case can also damage the
    // outer entries. The message is a part of the expected error text, which shows that the
    // archive was refused for the intended reason.
    struct Case {
        const char* name;
        std::function<QVariantMap()> archive;
        const char* message;
    };
    const Case cases[] = {
        { "root out of range", [] { return ArchiveBuilder().archive(archiveUid(7)); }, "out of range" },
        { "member out of range",
            [] {
                ArchiveBuilder a;
                return a.archive(a.array({ archiveUid(1000) }));
            },
            "object reference 1000 is out of range" },
        { "class out of range",
            [] {
                // Added directly, because instance() would set a valid class.
                ArchiveBuilder a;
                return a.archive(a.add(QVariantMap { { "$class", archiveUid(99) }, { "NS.objects", QVariantList() } }));
            },
            "class reference 99" },
        { "array inside itself",
            [] {
                ArchiveBuilder a;
                // The slot is reserved first so that the array can name itself: it becomes object
                // 1, its class object 2, and its only member is reference 1.
                const qsizetype slot = a.reserve();
                a.fill(slot,
                    QVariantMap { { "$class", a.classNamed("NSArray") },
                        { "NS.objects", QVariantList { archiveUid(quint64(slot)) } } });
                return a.archive(archiveUid(quint64(slot)));
            },
            "contains itself" },
        { "dictionary through an array",
            [] {
                ArchiveBuilder a;
                const qsizetype slot = a.reserve();
                // Here the loop has two steps: the dictionary in slot 1 holds the array, and the
                // array holds reference 1. Checking an object only against its direct members
                // would miss it.
                const QVariant list = a.array({ archiveUid(quint64(slot)) });
                // dictionary() would append a new object, so the fields are written out by hand to
                // fill the reserved slot.
                a.fill(slot,
                    QVariantMap { { "$class", a.classNamed("NSDictionary") },
                        { "NS.keys", QVariantList { a.add("k") } }, { "NS.objects", QVariantList { list } } });
                return a.archive(archiveUid(quint64(slot)));
            },
            "contains itself" },
        { "unknown class",
            [] {
                // The object is well formed, and the class name alone is the reason to refuse it.
                ArchiveBuilder a;
                return a.archive(a.instance(QStringLiteral("NSColor"), { { "NSRGB", QByteArray("1 0 0") } }));
            },
            "class NSColor are not read" },
        { "object without a class",
            [] {
                ArchiveBuilder a;
                return a.archive(a.add(QVariantMap { { "NS.objects", QVariantList() } }));
            },
            "has no class" },
        { "class without a name",
            [] {
                ArchiveBuilder a;
                // The class reference leads to an existing object, but that object lacks
                // "$classname".
                const QVariant nameless = a.add(QVariantMap { { "$classes", QVariantList() } });
                return a.archive(a.add(QVariantMap { { "$class", nameless } }));
            },
            "has no name" },
        { "members not an array",
            [] {
                ArchiveBuilder a;
                // The field is present with the wrong type, and is reported in the same way as an
                // absent one.
                return a.archive(a.instance(QStringLiteral("NSArray"), { { "NS.objects", QStringLiteral("x") } }));
            },
            "NS.objects is missing" },
        { "member not a UID",
            [] {
                ArchiveBuilder a;
                return a.archive(a.array({ QStringLiteral("inline") }));
            },
            "not a UID" },
        { "keys without values",
            [] {
                ArchiveBuilder a;
                return a.archive(a.dictionary({ a.add("a"), a.add("b") }, { a.add(true) }));
            },
            "2 keys and 1 values" },
        { "key not a string",
            [] {
                ArchiveBuilder a;
                return a.archive(a.dictionary({ a.add(qint64(1)) }, { a.add(true) }));
            },
            "key is not a string" },
        { "bare array object",
            [] {
                ArchiveBuilder a;
                // A list placed straight among the objects. Arrays have to be instances with a
                // class, so this is refused although its member is a valid reference.
                return a.archive(a.add(QVariantList { archiveUid(0) }));
            },
            "stands where" },
        { "date without a time",
            [] {
                ArchiveBuilder a;
                return a.archive(a.instance(QStringLiteral("NSDate"), {}));
            },
            "no time" },
        { "no root",
            [] {
                QVariantMap archive = ArchiveBuilder().archive(archiveUid(0));
                // Replaces the "$top" entry with one that has a valid reference under another
                // name.
                archive.insert(QStringLiteral("$top"), QVariantMap { { "object", archiveUid(0) } });
                return archive;
            },
            "names no root" },
        { "no objects",
            [] {
                QVariantMap archive = ArchiveBuilder().archive(archiveUid(0));
                archive.insert(QStringLiteral("$objects"), QStringLiteral("none"));
                return archive;
            },
            "\"$objects\" is missing" },
        { "too deep",
            [] {
                ArchiveBuilder a;
                QVariant inner = a.array({});
                // Every pass wraps the array in one more, so the nesting ends clearly above the
                // limit. The objects themselves form a flat list, and building them needs no
                // recursion.
                for (int i = 0; i < KeyedArchive::maximumDepth + 10; ++i)
                    inner = a.array({ inner });
                return a.archive(inner);
            },
            "nested too deeply" },
    };
    for (const Case& c : cases) {
        // The map goes in directly, without being written to bytes, so a refusal comes from the
        // archive reader and not from the property list code.
        const Result<QVariant> read = KeyedArchive::rootObject(c.archive());
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().kind, ErrorKind::InvalidInput) << c.name;
        EXPECT_TRUE(read.error().message.contains(QLatin1String(c.message)))
            << c.name << ": " << read.error().message.toStdString();
    }
}

// An object shared by many containers is decoded once: sixty levels that each name the level
// below twice would be 2^60 objects if every reference were expanded again.
TEST(KeyedArchive, SharedObjectsAreDecodedOnce)
{
    ArchiveBuilder a;
    QVariant level = a.add(QStringLiteral("leaf"));
    // Both members are the same reference, so the archive grows by one object per level and stays
    // small.
    for (int i = 0; i < 60; ++i)
        level = a.array({ level, level });
    const Result<QVariant> read = KeyedArchive::decode(a.bytes(level));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    // Follows one branch, 60 steps in all. Comparing or visiting the complete tree would meet the
    // 2^60 leaves that decoding avoids.
    QVariant walk = read.value();
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(walk.toList().size(), 2);
        walk = walk.toList().last();
    }
    EXPECT_EQ(walk, QVariant(QStringLiteral("leaf")));
}

// Only a dictionary with "$archiver" is taken for an archive; other bytes are refused.
TEST(KeyedArchive, RecognisesArchives)
{
    ArchiveBuilder a;
    EXPECT_TRUE(KeyedArchive::isKeyedArchive(a.archive(archiveUid(0))));
    EXPECT_FALSE(KeyedArchive::isKeyedArchive(QVariantMap { { "KstvUrls", QVariantList() } }));
    // The marker has to be a key; a list that merely contains the string does not count.
    EXPECT_FALSE(KeyedArchive::isKeyedArchive(QVariantList { QStringLiteral("$archiver") }));
    const Result<QByteArray> plain = PropertyList::serialize(QVariantMap { { "KstvUrls", QVariantList() } });
    ASSERT_TRUE(plain.ok());
    // These bytes are a valid property list without the archive entries, while the next ones start
    // with the right signature but have no valid content after it.
    EXPECT_FALSE(KeyedArchive::decode(plain.value()).ok());
    EXPECT_FALSE(KeyedArchive::decode(QByteArray("bplist00 truncated")).ok());
}
