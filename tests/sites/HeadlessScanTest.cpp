#include "SitesFixture.h"

#include "platform/AppPaths.h"
#include "platform/PropertyList.h"
#include "sites/ScanSettingsReader.h"

#include <QFile>

// Core code runs without a display: the program holding the sites code has no widgets library.
TEST(HeadlessSites, NoWidgetsLibraryLoaded)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6Widgets"));
}

// A scheduled settings file, opened without a window, leaves the form the crawl reads holding
// the stored site's settings, and the user defaults the parser reads set from them.
TEST_F(SitesFixture, SettingsFileGivesCrawlSettings)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "name", QStringLiteral("one") },
        { "startingUrl", QStringLiteral("https://one.example/") }, { "numberOfThreads", QStringLiteral("6") },
        { "timeout", QStringLiteral("15") }, { "trimQuery", true }, { "linkedFiles", true }, { "checkImages", false },
        { "followBlacklist", QStringLiteral("/tmp/,!/keep/") }, { "linksLimit", qint64(900) } } });
    const QString path
        = QDir(AppPaths::ensureDataFolder().value()).filePath(QStringLiteral("Tarvelin5Scans1.zurorararo"));
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap { { "id", QStringLiteral("s1") } }).ok());

    KstvHeadlessSiteManagerUi headless;
    KstvConfigManager::Services services { collection.get(), &headless, &languages };
    KstvConfigManager window(services);
    window.setUp();
    const KstvOpenSettingsOutcome outcome = window.openSettings(path);
    ASSERT_TRUE(outcome.startsScan);
    window.prepareForScan();

    const KstvSettingsForm& settings = window.form();
    EXPECT_EQ(window.getStartingUrlForCurrentSite(), QStringLiteral("https://one.example/"));
    EXPECT_EQ(settings.sliderValue(QStringLiteral("numberOfThreads")), 6);
    EXPECT_EQ(settings.integerValue(QStringLiteral("timeoutField")), 15);
    EXPECT_EQ(settings.integerValue(QStringLiteral("linksLimitField")), 900);
    EXPECT_TRUE(settings.isOn(QStringLiteral("qsButton")));
    EXPECT_EQ(window.getFollowBlacklistArray(), QStringList({ QStringLiteral("/tmp/"), QStringLiteral("!/keep/") }));
    // The site's switches reach the scan's settings, and only them: a scan's switches never go
    // into the shared defaults, where another window's scan would read them.
    const ScanSettings scan
        = ScanSettingsReader::read(settings, *defaults, { window.getCountKeywordsForCurrentSite() });
    EXPECT_TRUE(scan.parser.linkedFiles);
    EXPECT_FALSE(scan.parser.checkImages);
    EXPECT_TRUE(scan.trimQuery);
    EXPECT_EQ(scan.live.requestSlots, 6);
    EXPECT_EQ(scan.linksLimit, 900);
    EXPECT_FALSE(defaults->hasStoredValue(QStringLiteral("linkedFiles")));
    EXPECT_FALSE(defaults->hasStoredValue(QStringLiteral("checkImages")));
    EXPECT_FALSE(defaults->hasStoredValue(QStringLiteral("trimQuery")));
}
