#include "platform/Defaults.h"

#include "platform/PropertyList.h"

#include "../support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ConversionCase {
    const char* name;
    QVariant value;
    bool boolean;
    qint64 integer;
    double real;
    QString string;
};

}

// Typed reads convert stored values the way settings written by hand or by older versions need:
// "YES" and "200000" are common in such files.
TEST(Defaults, TypedReadsConvert)
{
    const ConversionCase cases[] = {
        { "YES", QStringLiteral("YES"), true, 0, 0, "YES" },
        { "yes lower", QStringLiteral("yes"), true, 0, 0, "yes" },
        { "true", QStringLiteral("true"), true, 0, 0, "true" },
        { "T", QStringLiteral("T"), true, 0, 0, "T" },
        { "NO", QStringLiteral("NO"), false, 0, 0, "NO" },
        { "false", QStringLiteral("false"), false, 0, 0, "false" },
        { "one", QStringLiteral("1"), true, 1, 1, "1" },
        { "zero", QStringLiteral("0"), false, 0, 0, "0" },
        { "leading zeros", QStringLiteral("  007"), true, 7, 7, "  007" },
        { "number text", QStringLiteral("200000"), true, 200000, 200000, "200000" },
        { "real text", QStringLiteral("4.0"), true, 4, 4.0, "4.0" },
        { "negative real text", QStringLiteral("-2.5e1x"), true, -2, -25, "-2.5e1x" },
        { "number then junk", QStringLiteral("12abc"), true, 12, 12, "12abc" },
        { "not a number", QStringLiteral("abc"), false, 0, 0, "abc" },
        { "empty", QStringLiteral(""), false, 0, 0, "" },
        { "bool true", true, true, 1, 1, "1" },
        { "bool false", false, false, 0, 0, "0" },
        { "int", 3, true, 3, 3, "3" },
        { "int zero", 0, false, 0, 0, "0" },
        { "large int", qint64(5000000000), true, 5000000000, 5e9, "5000000000" },
        { "real", 65.5, true, 65, 65.5, "65.5" },
        { "real below one", 0.25, true, 0, 0.25, "0.25" },
        { "date", QDateTime::currentDateTimeUtc(), false, 0, 0, "" },
        { "array", QVariantList { 1 }, false, 0, 0, "" },
    };
    Defaults defaults;
    for (const ConversionCase& c : cases) {
        defaults.set("key", c.value);
        EXPECT_EQ(defaults.boolean("key"), c.boolean) << c.name;
        EXPECT_EQ(defaults.integer("key"), c.integer) << c.name;
        EXPECT_DOUBLE_EQ(defaults.real("key"), c.real) << c.name;
        EXPECT_EQ(defaults.string("key"), c.string) << c.name;
    }
}

// Registration supplies fallbacks only: a stored value always wins, removing it shows the fallback,
// and a key with neither reads as absent.
TEST(Defaults, RegisteredFallbacksNeverOverrideStoredValues)
{
    Defaults defaults;
    defaults.set("linksLimit", "500");
    defaults.registerDefaults({ { "linksLimit", "200000" }, { "autosave", true } });

    EXPECT_EQ(defaults.string("linksLimit"), "500");
    EXPECT_TRUE(defaults.boolean("autosave"));
    EXPECT_TRUE(defaults.hasStoredValue("linksLimit"));
    EXPECT_FALSE(defaults.hasStoredValue("autosave"));
    EXPECT_TRUE(defaults.hasValueForKey("autosave"));

    defaults.remove("linksLimit");
    EXPECT_EQ(defaults.integer("linksLimit"), 200000);
    EXPECT_FALSE(defaults.hasStoredValue("linksLimit"));

    EXPECT_FALSE(defaults.hasValueForKey("missing"));
    EXPECT_FALSE(defaults.object("missing").isValid());
    EXPECT_EQ(defaults.string("missing"), "");
    EXPECT_FALSE(defaults.boolean("missing"));

    defaults.set("autosave", QVariant());
    EXPECT_FALSE(defaults.hasStoredValue("autosave"));
}

// Dates, arrays and dictionaries read back as such; other types read as empty.
TEST(Defaults, StructuredReads)
{
    Defaults defaults;
    const QDateTime when(QDate(2024, 1, 31), QTime(15, 45, 2), Qt::UTC);
    defaults.set("date", when);
    defaults.set("list", QStringList { "a", "b" });
    defaults.set("mixed", QVariantList { "a", 1 });
    defaults.set("map", QVariantMap { { "k", 1 } });

    EXPECT_EQ(defaults.date("date"), when);
    EXPECT_EQ(defaults.stringArray("list"), (QStringList { "a", "b" }));
    EXPECT_EQ(defaults.array("list").size(), 2);
    EXPECT_TRUE(defaults.stringArray("mixed").isEmpty());
    EXPECT_EQ(defaults.dictionary("map").value("k").toInt(), 1);
    EXPECT_TRUE(defaults.dictionary("list").isEmpty());
    EXPECT_TRUE(defaults.array("map").isEmpty());
    EXPECT_FALSE(defaults.date("map").isValid());
}

// `changed` fires once per change of what a key reads, not for writes that change nothing.
TEST(Defaults, ChangedSignalFollowsWhatAKeyReads)
{
    Defaults defaults;
    QStringList keys;
    QObject::connect(&defaults, &Defaults::changed, [&](const QString& key) { keys << key; });
    int observed = 0;
    QObject context;
    defaults.observe("a", &context, [&] { ++observed; });
    defaults.set("b", 1);
    defaults.registerDefaults({ { "a", 1 } });
    defaults.set("a", 1);
    defaults.set("a", 2);
    defaults.registerDefaults({ { "a", 5 } });
    defaults.remove("a");
    defaults.remove("a");

    // set b, register a, set a to 2, remove a (fallback 5 shows)
    EXPECT_EQ(keys, (QStringList { "b", "a", "a", "a" }));
    EXPECT_EQ(observed, 3);
}

// Every value type survives a save and a fresh load from the file.
TEST(Defaults, SavedValuesLoadInANewInstance)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/defaults.plist";
    const QVariantMap values {
        { "string", "text" },
        { "bool", true },
        { "int", 42 },
        { "real", 2.5 },
        { "date", QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC) },
        { "array", QVariantList { "x", 1 } },
        { "dictionary", QVariantMap { { "k", "v" } } },
    };
    {
        Defaults defaults(path);
        defaults.registerDefaults({ { "registered", "only in memory" } });
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.set(it.key(), it.value());
        ASSERT_TRUE(defaults.save().ok());
    }
    Defaults loaded(path);
    EXPECT_EQ(loaded.storedValues(), values);
    EXPECT_FALSE(loaded.hasValueForKey("registered"));
}

// Two processes sharing the file: each save keeps the keys the other wrote, the keys a process
// changed itself win, and a removal is saved as a removal.
TEST(Defaults, SaveMergesWithAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.plist";
    Defaults first(path);
    first.set("shared", "first");
    first.set("dropped", "yes");
    ASSERT_TRUE(first.save().ok());

    Defaults second(path);
    ASSERT_EQ(second.string("shared"), "first");
    second.set("onlySecond", 2);
    second.remove("dropped");

    first.set("shared", "changed by first");
    first.set("onlyFirst", 1);
    ASSERT_TRUE(first.save().ok());

    ASSERT_TRUE(second.save().ok());
    // The second instance now sees what the first wrote.
    EXPECT_EQ(second.string("shared"), "changed by first");
    EXPECT_EQ(second.integer("onlyFirst"), 1);

    const QVariantMap onDisk
        = PropertyList::parseDictionary(TestSupport::readTestData(dir.path(), "defaults.plist")).value();
    EXPECT_EQ(onDisk.value("shared").toString(), "changed by first");
    EXPECT_EQ(onDisk.value("onlyFirst").toInt(), 1);
    EXPECT_EQ(onDisk.value("onlySecond").toInt(), 2);
    EXPECT_FALSE(onDisk.contains("dropped"));

    ASSERT_TRUE(first.reload().ok());
    EXPECT_FALSE(first.hasValueForKey("dropped"));
    EXPECT_EQ(first.integer("onlySecond"), 2);
}

// A damaged settings file neither crashes the load nor blocks the next save.
TEST(Defaults, DamagedFileIsReplacedOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.plist";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    }
    Defaults defaults(path);
    EXPECT_TRUE(defaults.storedValues().isEmpty());
    defaults.set("a", "b");
    ASSERT_TRUE(defaults.save().ok());
    EXPECT_EQ(Defaults(path).string("a"), "b");
}

// With auto-save on, a change reaches the file without an explicit save.
TEST(Defaults, AutoSaveWritesSoonAfterAChange)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.plist";
    Defaults defaults(path);
    defaults.setAutoSave(true);
    defaults.set("verbosity", 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return Defaults(path).integer("verbosity") == 1; }));
}

// Reads and writes from several threads at once stay consistent (run under the sanitizers).
TEST(Defaults, ConcurrentReadsAndWrites)
{
    Defaults defaults;
    defaults.registerDefaults({ { "n", 0 } });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0)
                    defaults.set(QStringLiteral("k%1").arg(t), i);
                else
                    (void)defaults.integer("k0");
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(defaults.integer("k0"), 1999);
    EXPECT_EQ(defaults.integer("k2"), 1999);
}
