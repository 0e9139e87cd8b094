/*
 * Follows site settings through files: opening, exporting, importing older files and writing the
 * copy for a scheduled scan. Opening a file ends in an outcome that tells which site was chosen,
 * whether a scan starts and what follows it, and the tests compare that with the collection, the
 * form and the alerts shown. Passwords take another path, through the credential store, so the
 * written files are searched for them as raw bytes. The round trip runs this same test program a
 * second time, with the file paths handed over in an environment variable.
 */
#include "SitesFixture.h"

#include "platform/AppPaths.h"
#include "platform/PropertyList.h"
#include "sites/KstvSiteSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>

namespace {

// Names the variable that carries two paths, separated by a newline: the file to open and the file
// to write. It is set only for the child process, and its absence makes the child's test skip
// itself in a normal run.
const char* childVariable = "TARVELIN_SITES_ROUNDTRIP";

// Returns void because ASSERT_TRUE needs it; a failed write ends this helper and marks the test as
// failed, but the caller goes on.
void writeSettingsFile(const QString& path, const QVariantMap& site)
{
    ASSERT_TRUE(PropertyList::writeFile(path, site, PropertyList::Format::Xml).ok());
}

// A file that cannot be read gives an empty map, just like an empty dictionary, so callers must
// check for content before they compare two results.
QVariantMap readDictionary(const QString& path)
{
    const Result<QVariant> read = PropertyList::readFile(path);
    return read.ok() ? read.value().toMap() : QVariantMap();
}

}

// Opening a file decides by its id: a stored id shows that site as stored (and asks before a
// scan, which the person declines here); an unknown id, one of another form, or a file without
// one adds the site under an id of the site-id form and only selects it.
TEST_F(SitesFixture, OpeningSettingsFilesDecidesByStoredId)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("known") }, { "name", QStringLiteral("Known") },
        { "timeout", QStringLiteral("45") } } });
    using Action = KstvOpenSettingsOutcome::Action;
    struct Case {
        const char* name;
        QVariantMap file;
        Action action;
        bool scans;
        FinishAction finishAction;
        // A running total, since the cases share one collection: a case that adds a site raises
        // the count for those after it. Reordering the cases means recounting.
        int sitesAfter;
    };
    // "20240102-030405" has the site-id form and is kept as it is, while "../../evil", an empty
    // id, a number and no id at all each lead to a new id. The last case has no id but a stored
    // name, so it selects the stored site and the total stays at 6.
    const Case cases[] = {
        { "known id",
            { { "id", QStringLiteral("known") }, { "name", QStringLiteral("Other") },
                { "timeout", QStringLiteral("99") } },
            Action::SelectedStoredById, false, FinishAction::PlainScan, 1 },
        { "unknown id",
            { { "id", QStringLiteral("20240102-030405") }, { "name", QStringLiteral("Fresh") },
                { "ftppassword", QStringLiteral("pw") } },
            Action::Added, false, FinishAction::PlainScan, 2 },
        { "id of another form", { { "id", QStringLiteral("../../evil") }, { "name", QStringLiteral("Evil") } },
            Action::Added, false, FinishAction::PlainScan, 3 },
        { "no id", { { "name", QStringLiteral("Nameless") } }, Action::Added, false, FinishAction::PlainScan, 4 },
        { "empty id", { { "id", QString() }, { "name", QStringLiteral("Empty") } }, Action::Added, false,
            FinishAction::PlainScan, 5 },
        { "id not text", { { "id", qint64(5) }, { "name", QStringLiteral("Numbered") } }, Action::Added, false,
            FinishAction::PlainScan, 6 },
        { "same name", { { "name", QStringLiteral("Known") } }, Action::SelectedStoredByName, false,
            FinishAction::PlainScan, 6 },
    };
    for (const Case& testCase : cases) {
        // The same path is overwritten for each case, so the outcome can depend only on the
        // content.
        const QString path = QDir(home.path()).filePath(QStringLiteral("site.zurorararo"));
        writeSettingsFile(path, testCase.file);
        const KstvOpenSettingsOutcome outcome = manager->openSettings(path);
        EXPECT_EQ(outcome.action, testCase.action) << testCase.name;
        EXPECT_EQ(outcome.startsScan, testCase.scans) << testCase.name;
        EXPECT_EQ(outcome.finishAction, testCase.finishAction) << testCase.name;
        EXPECT_EQ(collection->count(), testCase.sitesAfter) << testCase.name;
        EXPECT_EQ(manager->getIDForCurrentSite(), outcome.siteId) << testCase.name;
        // "known" lacks the site-id form and passes only because it was stored under that id
        // beforehand.
        EXPECT_TRUE(KstvSiteSettings::isSiteIdForm(outcome.siteId) || outcome.siteId == QLatin1String("known"))
            << testCase.name;
        // Saving the shown site twice never adds it again.
        manager->synchronise();
        manager->synchronise();
        EXPECT_EQ(collection->count(), testCase.sitesAfter) << testCase.name;
    }
    // The stored settings win over the file's.
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("known")));
    // The file with the known id said 99, but the form shows the stored 45.
    EXPECT_EQ(form().text(QStringLiteral("timeoutField")), QStringLiteral("45"));
    EXPECT_EQ(
        credentials.password(QStringLiteral("20240102-030405"), QStringLiteral("ftppassword")), QStringLiteral("pw"));
    EXPECT_FALSE(collection->websiteWithID(QStringLiteral("20240102-030405"))->contains(QStringLiteral("ftppassword")));
    // The id from the file must not have become a key in the collection.
    EXPECT_FALSE(collection->websiteWithID(QStringLiteral("../../evil")));

    // A file that cannot be read is ignored: no site is added and no scan begins.
    const KstvOpenSettingsOutcome missing
        = manager->openSettings(QDir(home.path()).filePath(QStringLiteral("missing.zurorararo")));
    EXPECT_EQ(missing.action, Action::Ignored);
    EXPECT_FALSE(missing.startsScan);
}

// Exporting writes what the form shows, even edits not yet written back, and no password.
TEST_F(SitesFixture, ExportSynchronisesFirstAndLeavesPasswordsOut)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "name", QStringLiteral("one") } } });
    // Without a selected site there is nothing to export, and the only effect is a beep.
    manager->exportMenuItem();
    EXPECT_EQ(ui.beeps, 1);

    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    // Set in the form with no synchronise call, so 77 can reach the file only if the export itself
    // writes the form back first.
    form().setText(QStringLiteral("timeoutField"), QStringLiteral("77"));
    form().setText(QStringLiteral("ftppasswordField"), QStringLiteral("never-in-a-file"));
    ui.savePath = QDir(home.path()).filePath(QStringLiteral("export.zurorararo"));
    manager->exportMenuItem();

    QFile file(ui.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    // Searching the raw bytes finds the password under whatever key it might have been written.
    EXPECT_FALSE(bytes.contains("never-in-a-file"));
    EXPECT_EQ(readDictionary(ui.savePath).value(QStringLiteral("timeout")), QStringLiteral("77"));
}

// The other half of the round trip, run in a child process: open the file in a fresh home and
// export it again.
TEST(SettingsFileChild, ReopenAndExport)
{
    const QByteArray paths = qgetenv(childVariable);
    // A skipped test still lets the process exit with 0, so the parent cannot tell from the exit
    // code alone that the work was done; it notices because the second file is then missing.
    if (paths.isEmpty())
        GTEST_SKIP() << "runs only as the child of SettingsFileRoundTrip";
    const QStringList parts = QString::fromUtf8(paths).split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 2);
    TestSupport::IsolatedHome home;
    Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.plist")));
    Log::setDefaults(&defaults);
    Log::setFilePath({});
    // A store of its own that begins empty, so no password of the parent's site can be found here.
    CredentialStore credentials(std::make_unique<CredentialStore::MemoryBackend>());
    KstvSitesCollection collection(defaults, credentials);
    KstvFixedSpellLanguages languages({ QStringLiteral("en_US"), QStringLiteral("de_DE") });
    RecordingUi ui;
    KstvConfigManager::Services services { &collection, &ui, &languages };
    KstvConfigManager manager(services);
    manager.setUp();
    const KstvOpenSettingsOutcome outcome = manager.openSettings(parts.at(0));
    // The collection holds no sites, so the file's id is unknown and the site must be added.
    ASSERT_EQ(outcome.action, KstvOpenSettingsOutcome::Action::Added);
    ASSERT_TRUE(manager.exportSettingsTo(parts.at(1)).ok());
    Log::setDefaults(nullptr);
}

// A settings file read back by another process gives the same dictionary with the same value
// types, dates to the second and no password.
TEST_F(SitesFixture, SettingsFileRoundTripInNewProcess)
{
    manager->setUp();
    const QString id = manager->addNewSite(QStringLiteral("Round"), QStringLiteral("https://round.example/"));
    // This and the following steps give the site values of several types: a password, a switch, a
    // list of dictionaries, a rule string and a date.
    form().setText(QStringLiteral("authenticationPassword"), QStringLiteral("round-secret"));
    form().setOn(QStringLiteral("qsButton"), true);
    manager->addSitemapRule();
    form().setText(QStringLiteral("blacklistRulesTextField"), QStringLiteral("/private/"));
    manager->addBlacklistRule();
    manager->setStatusAndDateStampForCurrentSite(QStringLiteral("3 of 3 links checked, 1 bad"));
    const QString first = QDir(home.path()).filePath(QStringLiteral("first.zurorararo"));
    const QString second = QDir(home.path()).filePath(QStringLiteral("second.zurorararo"));
    ASSERT_TRUE(manager->exportSettingsTo(first).ok());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The newline matches the separator the child splits on, and the rest of the environment is
    // passed on unchanged.
    environment.insert(QString::fromLatin1(childVariable), first + QLatin1Char('\n') + second);
    child.setProcessEnvironment(environment);
    // The filter picks just the child's test, so the child does not start a further process.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=SettingsFileChild.*") });
    // Waits up to 60 seconds, after which the test fails.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QVariantMap written = readDictionary(first);
    const QVariantMap reread = readDictionary(second);
    // Two unreadable files would both give empty maps and compare as equal, so the first must have
    // content.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.value(QStringLiteral("id")), id);
    // Keys of a QVariantMap come out sorted, so the order in the files does not matter.
    EXPECT_EQ(reread.keys(), written.keys());
    for (const QString& key : written.keys()) {
        EXPECT_EQ(reread.value(key), written.value(key)) << key.toStdString();
        // Compared on its own because QVariant can call two numbers equal although their types
        // differ, for example an int 5 and a qint64 5.
        EXPECT_EQ(reread.value(key).metaType().id(), written.value(key).metaType().id()) << key.toStdString();
    }
    const QDateTime stamp = written.value(QStringLiteral("dateStamp")).toDateTime();
    EXPECT_TRUE(stamp.isValid());
    // Dates in an XML property list have no fractions of a second. The stamp must be cut to whole
    // seconds when it is made, or the stored site and the file would differ.
    EXPECT_EQ(stamp.time().msec(), 0);
    EXPECT_EQ(stamp, collection->websiteWithID(id)->value(QStringLiteral("dateStamp")).toDateTime());
    for (const QString& path : { first, second }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("round-secret")) << path.toStdString();
    }
}

// The site of a loaded scan is found by id, else by name.
TEST_F(SitesFixture, SelectsSiteOfLoadedScan)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("a") }, { "name", QStringLiteral("Alpha") } },
        QVariantMap { { "id", QStringLiteral("b") }, { "name", QStringLiteral("Beta") } } });
    // Id and name point to different sites here, and the id wins; the name counts only when the id
    // is not stored.
    EXPECT_TRUE(manager->selectAppropriateWebsiteForName(QStringLiteral("b"), QStringLiteral("Alpha")));
    EXPECT_EQ(manager->getIDForCurrentSite(), QStringLiteral("b"));
    EXPECT_TRUE(manager->selectAppropriateWebsiteForName(QStringLiteral("gone"), QStringLiteral("Alpha")));
    EXPECT_EQ(manager->getIDForCurrentSite(), QStringLiteral("a"));
    EXPECT_FALSE(manager->selectAppropriateWebsiteForName(QStringLiteral("gone"), QStringLiteral("Gamma")));
}

// Version 5 and 6 site files: hidden files, "temp" and "lastused" are skipped, keys are mapped,
// dates are read with English month names whatever the locale, passwords go to the store.
TEST_F(SitesFixture, ImportsOlderSiteFiles)
{
    // Kept so that the default can be put back right after the import. With German as default,
    // parsing "Mar" by the default locale would not work, as German writes the month differently.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    manager->setUp();
    const QDir old(KstvConfigManager::oldDataFolder());
    ASSERT_TRUE(QDir().mkpath(old.filePath(QStringLiteral("temp"))));
    writeSettingsFile(old.filePath(QStringLiteral(".hidden")), { { "name", QStringLiteral("hidden") } });
    writeSettingsFile(old.filePath(QStringLiteral("lastused")), { { "name", QStringLiteral("lastused") } });
    // Carries old key names whose new ones are checked below: "url" becomes startingUrl, "timeOut"
    // timeout, "followQuerystring" trimQuery and "sitemapsavedirectory" sitemapSaveDirectory.
    writeSettingsFile(old.filePath(QStringLiteral("a-site")),
        { { "name", QStringLiteral("A") }, { "url", QStringLiteral("https://a.example/") },
            { "timeOut", QStringLiteral("20") }, { "followQuerystring", true },
            { "sitemapsavedirectory", QStringLiteral("/maps") }, { "ftppassword", QStringLiteral("old-pw") },
            { "dateStamp", QStringLiteral("05 Mar 2019 14:30") }, { "status", QStringLiteral("done") } });
    // Has no URL and a date in a form the import cannot read; both must then be missing from the
    // site and not filled with a made-up value.
    writeSettingsFile(old.filePath(QStringLiteral("b-site")),
        { { "name", QStringLiteral("B") }, { "dateStamp", QStringLiteral("March 5th") } });
    ui.answer = 1;

    EXPECT_EQ(manager->importv5Urls(), 2);
    QLocale::setDefault(previous);

    ASSERT_EQ(ui.alerts.size(), 2);
    // The question counts the entries of the folder before any are skipped, hence 5, while the
    // closing message counts the 2 sites really imported.
    EXPECT_TRUE(ui.alerts.at(0).informativeText.contains(QStringLiteral(" 5 ")));
    EXPECT_EQ(ui.alerts.at(1).informativeText, QStringLiteral("2 websites imported"));
    ASSERT_EQ(collection->count(), 2);

    const QVariantMap a = collection->siteAt(0);
    const QVariantMap b = collection->siteAt(1);
    // Listing order: ".hidden", "a-site", "b-site", "lastused", "temp".
    EXPECT_TRUE(KstvSiteSettings::idOf(a).endsWith(QLatin1Char('1')));
    // The id ends with the entry's position in the listing, counted from 0 and including skipped
    // entries: ".hidden" is 0, "a-site" 1 and "b-site" 2.
    EXPECT_TRUE(KstvSiteSettings::idOf(b).endsWith(QLatin1Char('2')));
    EXPECT_EQ(a.value(QStringLiteral("startingUrl")), QStringLiteral("https://a.example/"));
    EXPECT_EQ(a.value(QStringLiteral("timeout")), QStringLiteral("20"));
    EXPECT_EQ(a.value(QStringLiteral("trimQuery")), true);
    EXPECT_EQ(a.value(QStringLiteral("sitemapSaveDirectory")), QStringLiteral("/maps"));
    EXPECT_EQ(a.value(QStringLiteral("status")), QStringLiteral("done"));
    // Neither this key nor occurrencesLimit was in the old file, so both come from the defaults
    // the import fills in.
    EXPECT_EQ(a.value(QStringLiteral("handleCookies")), false);
    EXPECT_EQ(a.value(QStringLiteral("occurrencesLimit")), qint64(100));
    // Converted to local time first, because the old text names no time zone and is read as local
    // time.
    EXPECT_EQ(
        a.value(QStringLiteral("dateStamp")).toDateTime().toLocalTime(), QDateTime(QDate(2019, 3, 5), QTime(14, 30)));
    EXPECT_FALSE(a.contains(QStringLiteral("ftppassword")));
    EXPECT_EQ(credentials.password(KstvSiteSettings::idOf(a), QStringLiteral("ftppassword")), QStringLiteral("old-pw"));
    EXPECT_FALSE(b.contains(QStringLiteral("startingUrl")));
    EXPECT_FALSE(b.contains(QStringLiteral("dateStamp")));
    EXPECT_EQ(b.value(QStringLiteral("sitemapSaveDirectory")), QString());
}

// The import asks first and does nothing when cancelled or when there is nothing to import.
TEST_F(SitesFixture, ImportAsksFirst)
{
    manager->setUp();
    // The old folder holds nothing to import yet, so one alert says so and the result is 0.
    EXPECT_EQ(manager->importv5Urls(), 0);
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts.at(0).informativeText, QStringLiteral("No v5/6 website configurations found"));

    const QDir old(KstvConfigManager::oldDataFolder());
    ASSERT_TRUE(old.mkpath(QStringLiteral(".")));
    writeSettingsFile(old.filePath(QStringLiteral("a-site")), { { "name", QStringLiteral("A") } });
    // Now there is a file to import, but the answer is Cancel, so the collection stays empty.
    ui.answer = 0;
    EXPECT_EQ(manager->importv5Urls(), 0);
    EXPECT_EQ(collection->count(), 0);
}

// The file a scheduled scan opens holds the stored site without passwords, and opening it
// starts that site's scan unattended.
TEST_F(SitesFixture, ScheduledCopyStartsScan)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "name", QStringLiteral("one") } } });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    form().setText(QStringLiteral("ftppasswordField"), QStringLiteral("sched-secret"));
    // Moves the typed password from the form into the store before the copy is written.
    manager->synchronise();
    const Result<QString> path = manager->schedulePanelOK();
    ASSERT_TRUE(path.ok());
    // The name is a fixed start followed by the site's id, here "s1".
    EXPECT_TRUE(path.value().endsWith(QStringLiteral("/Tarvelin5Scans1.zurorararo")));
    EXPECT_TRUE(path.value().startsWith(AppPaths::dataFolder()));
    QFile file(path.value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sched-secret"));

    // Collects what the signal announces, which is how other parts learn that a scan should start.
    QList<KstvOpenSettingsOutcome> announced;
    QObject::connect(manager.get(), &KstvConfigManager::settingsFileOpened,
        [&](const KstvOpenSettingsOutcome& outcome) { announced << outcome; });
    manager->openSettings(path.value());
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.at(0).startsScan);
    EXPECT_EQ(announced.at(0).finishAction, FinishAction::EndOfScanActions);
    // The file has no password, so the one shown must have come from the credential store by the
    // site's id.
    EXPECT_EQ(form().text(QStringLiteral("ftppasswordField")), QStringLiteral("sched-secret"));
    EXPECT_TRUE(ui.alerts.isEmpty());

    // The same file opened by a person from elsewhere asks first, and scans without the
    // end-of-scan actions when told to.
    const QString copy = QDir(home.path()).filePath(QStringLiteral("Tarvelin5Scans1.zurorararo"));
    // Name and content are the same as before and only the folder differs, so the location is what
    // separates an unattended scan from one that asks.
    ASSERT_TRUE(QFile::copy(path.value(), copy));
    ui.answer = 1;
    const KstvOpenSettingsOutcome asked = manager->openSettings(copy);
    EXPECT_EQ(ui.alerts.size(), 1);
    EXPECT_TRUE(asked.startsScan);
    EXPECT_EQ(asked.finishAction, FinishAction::PlainScan);
}
