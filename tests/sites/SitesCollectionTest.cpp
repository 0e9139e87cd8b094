#include "SitesFixture.h"

#include "sites/KstvSiteSettings.h"

namespace {

QVariantMap site(const char* id, const char* name)
{
    return { { QStringLiteral("id"), QString::fromLatin1(id) }, { QStringLiteral("name"), QString::fromLatin1(name) } };
}

QStringList names(const QVariantList& sites)
{
    QStringList list;
    for (const QVariant& entry : sites)
        list << entry.toMap().value(QStringLiteral("name")).toString();
    return list;
}

}

// With two sites sharing an id, lookup and delete take the first and replace takes the last;
// an unknown id is inserted at the front.
TEST_F(SitesFixture, DuplicateIdsFirstAndLastRules)
{
    startWithStoredSites({ site("dup", "first"), site("other", "middle"), site("dup", "second") });

    EXPECT_EQ(manager->websiteWithID(QStringLiteral("dup"))->value(QStringLiteral("name")), QStringLiteral("first"));

    manager->replaceDefaultsWebsiteWithIDWithThisVersion(QStringLiteral("dup"), site("dup", "replaced"));
    EXPECT_EQ(names(collection->sites()), QStringList({ "first", "middle", "replaced" }));

    manager->deleteDefaultWebsiteWithID(QStringLiteral("dup"));
    EXPECT_EQ(names(collection->sites()), QStringList({ "middle", "replaced" }));

    manager->replaceDefaultsWebsiteWithIDWithThisVersion(QStringLiteral("nope"), site("nope", "new"));
    manager->replaceDefaultsWebsiteWithIDWithThisVersion(QString(), site("x", "no id given"));
    EXPECT_EQ(names(collection->sites()), QStringList({ "no id given", "new", "middle", "replaced" }));

    manager->deleteDefaultWebsiteWithID(QStringLiteral("unknown"));
    EXPECT_EQ(collection->count(), 4);
}

// Without a current site the accessors answer their empty values and writers do nothing.
TEST_F(SitesFixture, NoCurrentSiteAnswers)
{
    startWithStoredSites({ site("s1", "one") });
    EXPECT_EQ(manager->expandedRow(), -1);
    EXPECT_EQ(manager->getIDForCurrentSite(), QString());
    EXPECT_EQ(manager->getNameForCurrentSite(), QString());
    EXPECT_EQ(manager->getStartingUrlForCurrentSite(), QString());
    EXPECT_EQ(manager->getStatusForCurrentSite(), QString());
    EXPECT_EQ(manager->getDateStampAndStatusForCurrentSite(), QString());
    EXPECT_TRUE(manager->getImagesOnForCurrentSite());
    manager->setStatusAndDateStampForCurrentSite(QStringLiteral("x"));
    manager->synchronise();
    EXPECT_EQ(collection->sites(), QVariantList({ site("s1", "one") }));
}

// The current site's writers replace it by id, and the end-of-scan stamp is stored with a date.
TEST_F(SitesFixture, CurrentSiteWriters)
{
    startWithStoredSites({ site("s1", "one"), site("s2", "two") });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s2")));
    manager->setNameForCurrentSite(QStringLiteral("renamed"));
    manager->setStartingUrlForCurrentSite(QStringLiteral("https://two.example/"));
    EXPECT_EQ(manager->getNameForCurrentSite(), QStringLiteral("renamed"));
    EXPECT_EQ(manager->getStartingUrlForCurrentSite(), QStringLiteral("https://two.example/"));

    manager->setStatusAndDateStampForCurrentSite(QStringLiteral("5 of 5 links checked, 0 bad"));
    const QVariantMap stored = *collection->websiteWithID(QStringLiteral("s2"));
    EXPECT_EQ(stored.value(QStringLiteral("status")), QStringLiteral("5 of 5 links checked, 0 bad"));
    EXPECT_EQ(stored.value(QStringLiteral("dateStamp")).metaType().id(), QMetaType::QDateTime);
    EXPECT_TRUE(manager->getDateStampAndStatusForCurrentSite().startsWith(QStringLiteral("Last checked ")));
    EXPECT_TRUE(
        manager->getDateStampAndStatusForCurrentSite().endsWith(QStringLiteral(", 5 of 5 links checked, 0 bad")));

    // Stored for the next run.
    Defaults reread(defaults->path());
    EXPECT_EQ(reread.array(QStringLiteral("websites")).size(), 2);
}

// Two processes storing the same defaults file keep each other's sites: the merge is per site id.
TEST_F(SitesFixture, SecondWriterMergesPerSite)
{
    startWithStoredSites({ site("shared", "shared") });
    // The other process: its own defaults object and collection over the same file.
    Defaults otherDefaults(defaults->path());
    KstvSitesCollection other(otherDefaults, credentials);
    other.ensureLoaded();

    collection->insertAtFront(site("mine", "mine"));
    ASSERT_TRUE(collection->push().ok());
    other.insertAtFront(site("theirs", "theirs"));
    QVariantMap edited = site("shared", "edited by the other");
    other.replaceWebsiteWithID(QStringLiteral("shared"), edited);
    ASSERT_TRUE(other.push().ok());

    Defaults reread(defaults->path());
    QStringList stored = names(reread.array(QStringLiteral("websites")));
    stored.sort();
    EXPECT_EQ(stored, QStringList({ "edited by the other", "mine", "theirs" }));
    EXPECT_EQ(names(other.sites()).size(), 3);

    // This process did not touch "shared", so its next store keeps the other's edit.
    collection->deleteWebsiteWithID(QStringLiteral("mine"));
    ASSERT_TRUE(collection->push().ok());
    Defaults again(defaults->path());
    stored = names(again.array(QStringLiteral("websites")));
    stored.sort();
    EXPECT_EQ(stored, QStringList({ "edited by the other", "theirs" }));
}

// A stored site without a usable id gets one once, so saving it never duplicates it.
TEST_F(SitesFixture, StoredSiteWithoutIdGetsOne)
{
    startWithStoredSites({ QVariantMap { { "name", QStringLiteral("old") } },
        QVariantMap { { "name", QStringLiteral("odd") }, { "id", qint64(4) } } });
    ASSERT_EQ(collection->count(), 2);
    for (const QVariant& entry : collection->sites())
        EXPECT_FALSE(KstvSiteSettings::idOf(entry.toMap()).isEmpty());
    manager->selectRow(0);
    manager->synchronise();
    manager->synchronise();
    EXPECT_EQ(collection->count(), 2);
}

// The user agent of an old version is replaced by the current default; any other text stays.
TEST_F(SitesFixture, OldUserAgentIsMigrated)
{
    defaults->registerDefaults({ { QStringLiteral("userAgentString"), QStringLiteral("Current agent") } });
    defaults->set(QStringLiteral("userAgentString"), QStringLiteral("Tarvelin/6"));
    manager->setUp();
    EXPECT_EQ(defaults->string(QStringLiteral("userAgentString")), QStringLiteral("Current agent"));

    defaults->set(QStringLiteral("userAgentString"), QStringLiteral("Tarvelin/6 custom"));
    auto second = makeManager();
    second->setUp();
    EXPECT_EQ(defaults->string(QStringLiteral("userAgentString")), QStringLiteral("Tarvelin/6 custom"));
}

// The first store in a fresh home, whose configuration folder does not exist yet, takes the lock
// (no warning) and writes the sites.
TEST_F(SitesFixture, FirstStoreInFreshHomeTakesTheLock)
{
    const QString logPath = QDir(home.path()).filePath(QStringLiteral("log.txt"));
    Log::setFilePath(logPath);
    Defaults fresh(QDir(home.path()).filePath(QStringLiteral("fresh/config/Tarvelin/defaults.plist")));
    KstvSitesCollection sites(fresh, credentials);
    sites.ensureLoaded();
    sites.insertAtFront(site("one", "one"));
    ASSERT_TRUE(sites.push().ok());
    Log::setFilePath({});

    QFile log(logPath);
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_FALSE(logged.contains(QStringLiteral("could not lock"))) << logged.toStdString();
    EXPECT_EQ(names(Defaults(fresh.path()).array(QStringLiteral("websites"))), QStringList({ "one" }));
}
