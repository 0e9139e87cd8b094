/*
 * Checks how a site's settings move between its stored dictionary, the settings form, the
 * credential store and the user defaults. The usual path seeds stored sites, selects one so that
 * the manager fills the form, changes a control or answers a chooser, then calls synchronise() and
 * reads the site back from the collection. Selecting comes first because the form's values are
 * written back to the selected site. The tests for ids, file names and schedule lines call
 * free-standing helpers and need no fixture.
 */
#include "SitesFixture.h"

#include "platform/PropertyList.h"
#include "sites/KstvSiteSettings.h"

#include <QRegularExpression>

namespace {

// Each part is limited to its range, but month lengths are not checked: "20230231-120000" matches
// although that day does not exist.
const QRegularExpression siteIdPattern(
    QStringLiteral("^\\d{4}(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])-([01]\\d|2[0-3])[0-5]\\d[0-5]\\d$"));

}

// A new site carries the documented values with the documented property-list types.
TEST_F(SitesFixture, NewSiteHoldsTypedDefaults)
{
    // The limits are registered as text while the new site must hold 64-bit integers, so "200000"
    // has to be converted to a number when the site is made.
    defaults->registerDefaults({ { QStringLiteral("linksLimit"), QStringLiteral("200000") },
        { QStringLiteral("levelsLimit"), QStringLiteral("100") },
        { QStringLiteral("occurrencesLimit"), QStringLiteral("100") }, { QStringLiteral("limitOccurrences"), false } });
    manager->setUp();
    // A first run with no sites asks for one.
    EXPECT_EQ(ui.newSiteUrls, QStringList({ QString() }));
    const QString id = manager->addNewSite(QStringLiteral("Example"), QStringLiteral("https://example.com/"));
    // Asking an empty optional for its value throws, so the test also fails here if the new site
    // was not stored under the returned id.
    const QVariantMap site = collection->websiteWithID(id).value();

    EXPECT_TRUE(siteIdPattern.match(id).hasMatch()) << id.toStdString();
    // The type is checked separately because QVariant can treat different number types as equal:
    // an int 100 equals qint64(100) but would be the wrong type to store.
    struct Expected {
        const char* key;
        QVariant value;
        int type;
    };
    const Expected table[] = {
        { "numberOfThreads", QStringLiteral("12"), QMetaType::QString },
        { "timeout", QStringLiteral("30"), QMetaType::QString },
        { "delay", 0.0, QMetaType::Double },
        { "maxRPM", qint64(2000), QMetaType::LongLong },
        { "linksLimit", qint64(200000), QMetaType::LongLong },
        { "levelsLimit", qint64(100), QMetaType::LongLong },
        { "checkImages", true, QMetaType::Bool },
        { "shouldIgnoreSlash", true, QMetaType::Bool },
        { "sessidParam", QStringLiteral("sid"), QMetaType::QString },
        { "defaultLocalFileName", QStringLiteral("index.html"), QMetaType::QString },
        { "ftpport", QStringLiteral("21"), QMetaType::QString },
        { "orphanftpthreads", QStringLiteral("1"), QMetaType::QString },
        { "scheduleCalendarIntervalWeekday", QStringLiteral("Monday"), QMetaType::QString },
        { "reportType", qint64(1), QMetaType::LongLong },
        { "ignorelist", QString(), QMetaType::QString },
        { "checkBlacklist", QString(), QMetaType::QString },
        { "followBlacklist", QString(), QMetaType::QString },
        { "followWhitelist", QString(), QMetaType::QString },
        { "sitemapRules", QVariantList(), QMetaType::QVariantList },
        { "startingUrl", QStringLiteral("https://example.com/"), QMetaType::QString },
    };
    for (const Expected& expected : table) {
        const QVariant value = site.value(QString::fromLatin1(expected.key));
        EXPECT_EQ(value.metaType().id(), expected.type) << expected.key;
        EXPECT_EQ(value, expected.value) << expected.key;
    }
    // These keys must be absent, not merely false or empty, so the check asks for the key itself
    // instead of its value.
    for (const char* missing : { "trimQuery", "singlePage", "status", "dateStamp", "folder", "ftppassword" })
        EXPECT_FALSE(site.contains(QString::fromLatin1(missing))) << missing;
}

// Two ids asked for in the same second still differ and keep the "%Y%m%d-%H%M%S" form; an id
// already taken is passed over.
TEST(SiteIds, SameSecondGivesDistinctIds)
{
    // Ids are compared as times because the digits do not count up evenly: one second after
    // "20310506-235959" is "20310507-000000".
    const auto moment = [](const QString& id) { return QDateTime::fromString(id, QStringLiteral("yyyyMMdd-HHmmss")); };
    // The last second of a day makes a following id carry into the next one. Counting up the
    // digits alone would give seconds of 60, which the pattern rejects.
    const QDateTime now(QDate(2031, 5, 6), QTime(23, 59, 59));
    const QString first = KstvSiteSettings::newSiteIdAt(now);
    const QString second = KstvSiteSettings::newSiteIdAt(now);
    // The taken id is exactly the one that would come next, so the third id has to land two
    // seconds after the second.
    const QString taken = moment(second).addSecs(1).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString third = KstvSiteSettings::newSiteIdAt(now, [&](const QString& id) { return id == taken; });
    // The first id may be later than the given time, because the generator remembers ids between
    // calls and an earlier call in the same process may have used that second.
    EXPECT_GE(moment(first), now);
    EXPECT_EQ(moment(second), moment(first).addSecs(1));
    EXPECT_EQ(moment(third), moment(second).addSecs(2));
    for (const QString& id : { first, second, third })
        EXPECT_TRUE(siteIdPattern.match(id).hasMatch()) << id.toStdString();
}

// What the form shows when a stored value is missing or out of range.
TEST_F(SitesFixture, LoadFallbacksAndClamps)
{
    struct Case {
        const char* name;
        QVariantMap stored;
        const char* control;
        QString shows;
    };
    // A links limit outside its range shows the maximum, whether it is too high or negative,
    // whereas a missing one shows 200000. A negative levels limit shows 100. Without a stored
    // maxRPM the rate is worked out from the delay: 12 threads * 60 seconds / 0.5 seconds = 1440.
    const Case cases[] = {
        { "links above", { { "linksLimit", qint64(7000000) } }, "linksLimitField", "6000000" },
        { "links negative", { { "linksLimit", qint64(-5) } }, "linksLimitField", "6000000" },
        { "links missing", {}, "linksLimitField", "200000" },
        { "links as text", { { "linksLimit", QStringLiteral("5000") } }, "linksLimitField", "5000" },
        { "levels negative", { { "levelsLimit", qint64(-1) } }, "levelsLimitField", "100" },
        { "timeout zero", { { "timeout", QStringLiteral("0") } }, "timeoutField", "30" },
        { "timeout missing", {}, "timeoutField", "30" },
        { "timeout kept", { { "timeout", QStringLiteral("45") } }, "timeoutField", "45" },
        { "threads above", { { "numberOfThreads", QStringLiteral("500") } }, "numberOfThreadsDisplay",
            QString::number(KstvSettingsForm::threadsMaximum) },
        { "threads zero", { { "numberOfThreads", QStringLiteral("0") } }, "numberOfThreadsDisplay",
            QString::number(KstvSettingsForm::threadsMinimum) },
        { "delay missing", {}, "delayField", "0.0" },
        { "rpm missing", {}, "maxRPM", "2000" },
        { "rpm from delay", { { "delay", 0.5 }, { "numberOfThreads", QStringLiteral("12") } }, "maxRPM", "1440" },
        { "sessid missing", {}, "sessidParam", "sid" },
    };
    // The cases share one form, so a missing key has to reset its control: "links missing" follows
    // a case that left 6000000 in the field and must still show 200000.
    for (const Case& testCase : cases) {
        QVariantMap site = testCase.stored;
        site.insert(QStringLiteral("id"), QStringLiteral("20200101-000000"));
        manager->implementSettingsFromDictionary(site);
        EXPECT_EQ(form().text(QString::fromLatin1(testCase.control)), testCase.shows) << testCase.name;
    }
    // A stored delay without a maxRPM must also switch the limit on and enable its field, not just
    // show the derived rate.
    manager->implementSettingsFromDictionary({ { "delay", 0.5 }, { "numberOfThreads", QStringLiteral("12") } });
    EXPECT_TRUE(form().isOn(QStringLiteral("limitRPM")));
    EXPECT_TRUE(form().isEnabled(QStringLiteral("maxRPM")));
    EXPECT_EQ(form().sliderValue(QStringLiteral("numberOfThreads")), 12);
}

// A rule text with blanks around its pieces and an empty piece loads as its real rules and is
// written back joined by single commas.
TEST_F(SitesFixture, RuleListsAreTrimmedOnLoadAndJoinedOnSave)
{
    // Split at the commas, the text gives " a ", " " and " b ". Trimming empties the middle piece,
    // which is dropped, so a and b remain.
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "name", QStringLiteral("one") },
        { "ignorelist", QStringLiteral(" a , , b ") } } });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    EXPECT_EQ(manager->getIgnoreArray(), QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
    // The site has no such key, and that has to give a list with no rules. Splitting an empty
    // string would by default give one empty rule.
    EXPECT_TRUE(manager->getCheckBlacklistArray().isEmpty());
    manager->synchronise();
    EXPECT_EQ(
        collection->websiteWithID(QStringLiteral("s1"))->value(QStringLiteral("ignorelist")), QStringLiteral("a,b"));
}

// Only a checkbox state of exactly 1 counts as on, in the form and in what is written back.
TEST_F(SitesFixture, CheckboxIsOnOnlyAtStateOne)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") } } });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    // Both -1 and 2 are non-zero, so a plain test for truth would wrongly take them as on.
    form().setState(QStringLiteral("qsButton"), -1);
    form().setState(QStringLiteral("followButton"), 2);
    form().setState(QStringLiteral("runJS"), 1);
    EXPECT_FALSE(form().isOn(QStringLiteral("qsButton")));
    manager->synchronise();
    const QVariantMap site = *collection->websiteWithID(QStringLiteral("s1"));
    // The stored keys differ from the control names: qsButton is written as trimQuery and
    // followButton as singlePage.
    EXPECT_EQ(site.value(QStringLiteral("trimQuery")), false);
    EXPECT_EQ(site.value(QStringLiteral("singlePage")), false);
    EXPECT_EQ(site.value(QStringLiteral("runJS")), true);
}

// Writing back keeps stored limits the field cannot express, prefers the imported sitemap
// folder once, and fills the archive keys from user defaults.
TEST_F(SitesFixture, SynchroniseKeepsLimitsAndSettlesSitemapFolder)
{
    // The two folder keys differ only in their capitals, and both are present. The one with
    // capitals is the imported folder and wins when the site is shown.
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "linksLimit", qint64(5000) },
        { "sitemapSaveDirectory", QStringLiteral("/imported") }, { "sitemapsavedirectory", QStringLiteral("/own") },
        { "sitemapsavefilename", QStringLiteral("map.xml") } } });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    EXPECT_EQ(manager->getSitemapSaveDirectory(), QStringLiteral("/imported"));
    // The form shows folder and file name joined as one path, although the site stores them under
    // separate keys.
    EXPECT_EQ(form().text(QStringLiteral("onFinishSitemapFilepath")), QStringLiteral("/imported/map.xml"));

    // Neither text is a usable limit. Converting "letters" to a number would give 0, so writing
    // the field back unchecked would replace the stored 5000.
    for (const char* typed : { "0", "letters" }) {
        form().setText(QStringLiteral("linksLimitField"), QString::fromLatin1(typed));
        manager->synchronise();
        EXPECT_EQ(collection->websiteWithID(QStringLiteral("s1"))->value(QStringLiteral("linksLimit")), qint64(5000))
            << typed;
    }
    // With no archive folder in the defaults, the written site is expected to give an empty text
    // for it.
    defaults->remove(QStringLiteral("archiveDirectory"));
    manager->setSitemapSaveDirectory(QStringLiteral("/chosen"));
    manager->synchronise();
    const QVariantMap site = *collection->websiteWithID(QStringLiteral("s1"));
    EXPECT_EQ(site.value(QStringLiteral("sitemapsavedirectory")), QStringLiteral("/chosen"));
    // The imported key has to go once the site is written back. If it stayed, it would win again
    // at the next load and hide "/chosen".
    EXPECT_FALSE(site.contains(QStringLiteral("sitemapSaveDirectory")));
    EXPECT_EQ(site.value(QStringLiteral("archiveDirectory")), QString());
    // Only the type is pinned here, since the value itself comes from the user defaults.
    EXPECT_EQ(site.value(QStringLiteral("convertArchivedPages")).metaType().id(), QMetaType::Bool);

    // Shown again, the site keeps the folder chosen last.
    manager->selectSiteWithID(QStringLiteral("s1"));
    EXPECT_EQ(manager->getSitemapSaveDirectory(), QStringLiteral("/chosen"));
}

// The site's form stays out of the shared defaults: showing a site or editing its occurrences
// limit writes none of its switches there, so another window never reads this one's.
TEST_F(SitesFixture, FormStaysOutOfTheDefaults)
{
    // The first site stores a value for each of the switches checked below, so showing it gives
    // the form something that could leak into the defaults.
    startWithStoredSites(
        { QVariantMap { { "id", QStringLiteral("s1") }, { "trimQuery", true }, { "shouldIgnoreSlash", false },
              { "limitOccurrences", true }, { "occurrencesLimit", qint64(40) }, { "checkImages", true } },
            QVariantMap { { "id", QStringLiteral("s2") } } });
    // The check asks whether a value was stored instead of reading it, and the step name tells at
    // which point a key appeared.
    const auto noneStored = [this](const char* step) {
        for (const char* key :
            { "limitOccurrences", "occurrencesLimit", "trimQuery", "shouldIgnoreSlash", "UIImgButton" })
            EXPECT_FALSE(defaults->hasStoredValue(QLatin1String(key))) << step << ": " << key;
    };
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    EXPECT_TRUE(form().isOn(QStringLiteral("limitOccurrencesCheckbox")));
    EXPECT_EQ(form().integerValue(QStringLiteral("occurrencesLimitField")), 40);
    noneStored("shown");

    // There is no synchronise() after these edits: changing the controls must not by itself write
    // to the defaults.
    form().setOn(QStringLiteral("qsButton"), false);
    form().setText(QStringLiteral("occurrencesLimitField"), QStringLiteral("7"));
    form().setOn(QStringLiteral("limitOccurrencesCheckbox"), false);
    noneStored("edited");

    // Moving to another site is a separate step to check, because the first site's form is left
    // and refilled here.
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s2")));
    noneStored("another site shown");
}

// A password stored in plain text moves into the credential store and leaves every dictionary,
// the stored collection and the defaults file.
TEST_F(SitesFixture, PlainPasswordMovesIntoStore)
{
    startWithStoredSites(
        { QVariantMap { { "id", QStringLiteral("s1") }, { "ftppassword", QStringLiteral("hunter2-secret") } } });
    // The password has already moved when the stored sites are loaded, before any site is
    // selected.
    EXPECT_EQ(
        credentials.password(QStringLiteral("s1"), QStringLiteral("ftppassword")), QStringLiteral("hunter2-secret"));
    EXPECT_FALSE(collection->websiteWithID(QStringLiteral("s1"))->contains(QStringLiteral("ftppassword")));
    // The whole file is searched instead of a single key, so a copy of the password left under any
    // other key would be found too.
    QFile file(defaults->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("hunter2-secret"));

    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    // The dictionary no longer holds the password, so the form can only have it from the
    // credential store.
    EXPECT_EQ(form().text(QStringLiteral("ftppasswordField")), QStringLiteral("hunter2-secret"));
    form().setText(QStringLiteral("authenticationPassword"), QStringLiteral("typed-secret"));
    manager->synchronise();
    // The store uses the all-lower-case key, although the form's control is spelled
    // "authenticationPassword".
    EXPECT_EQ(credentials.password(QStringLiteral("s1"), QStringLiteral("authenticationpassword")),
        QStringLiteral("typed-secret"));
    EXPECT_FALSE(collection->websiteWithID(QStringLiteral("s1"))->contains(QStringLiteral("authenticationpassword")));
}

// Copying a site copies its passwords; deleting a site removes them.
TEST_F(SitesFixture, PasswordsFollowCopyAndDelete)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") }, { "name", QStringLiteral("one") } } });
    // The password is put straight into the credential store and the site's dictionary has none,
    // so copying the dictionary alone would lose it.
    ASSERT_TRUE(
        credentials.setPassword(QStringLiteral("s1"), QStringLiteral("orphanftppassword"), QStringLiteral("pw")).ok());
    const QString copy = manager->copyWebsite(QStringLiteral("s1"));
    // An empty id would make the password checks below meaningless, so the test stops here if no
    // copy was made.
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(credentials.password(copy, QStringLiteral("orphanftppassword")), QStringLiteral("pw"));
    // The source is deleted only after the copy exists, which shows that the copy has a password
    // entry of its own under its new id.
    manager->deleteDefaultWebsiteWithID(QStringLiteral("s1"));
    EXPECT_FALSE(credentials.hasPassword(QStringLiteral("s1"), QStringLiteral("orphanftppassword")));
    EXPECT_TRUE(credentials.hasPassword(copy, QStringLiteral("orphanftppassword")));
}

// File-name stems replace the 22 punctuation characters and stay short enough for any file system.
TEST(SiteFileNames, FilenameFromUrl)
{
    // Each replaced character gives one hyphen and runs are not merged, so "://" becomes three.
    // This URL covers eight of the characters: colon, slash, dot, space, question mark, equals
    // sign, ampersand and hash.
    EXPECT_EQ(KstvSiteSettings::filenameFromURL(QStringLiteral("https://a.b/c d?e=f&g#h")),
        QStringLiteral("https---a-b-c-d-e-f-g-h"));
    // Hyphen, underscore, tilde and percent sign are kept, and "%20" is not decoded into a space.
    EXPECT_EQ(KstvSiteSettings::filenameFromURL(QStringLiteral("A-z_9~%20")), QStringLiteral("A-z_9~%20"));
    // These are the other 14 characters, which with the eight above make 22.
    EXPECT_EQ(KstvSiteSettings::filenameFromURL(QStringLiteral("\\@*{}$!+`|'\"<>")), QString(14, QLatin1Char('-')));

    // U+00E9 takes two bytes in UTF-8, so this URL has 320 characters but 20 + 300 * 2 = 620
    // bytes. A limit counted in characters would let the name grow too long.
    const QString longUrl = QStringLiteral("https://example.com/") + QString(300, QChar(0x00E9));
    const QString stem = KstvSiteSettings::filenameFromURL(longUrl);
    EXPECT_LE(stem.toUtf8().size(), KstvSiteSettings::maximumStemBytes);
    // The extension adds 5 bytes, so a stem may use at most 250 of the 255 bytes that common file
    // systems allow for a name.
    EXPECT_LE((stem + QStringLiteral(".tiff")).toUtf8().size(), 255);
    // The two URLs differ only in their last character, which lies beyond the cut. Plain
    // shortening would give both the same stem and so the same file, so the stem has to depend on
    // the whole URL.
    EXPECT_NE(stem, KstvSiteSettings::filenameFromURL(longUrl + QStringLiteral("x")));
    EXPECT_TRUE(stem.startsWith(QStringLiteral("https---example-com-")));
}

// The schedule line of the sites list.
TEST(SiteSchedule, ScheduleLine)
{
    // A site without any schedule keys gives an empty line.
    EXPECT_EQ(KstvConfigManager::getScheduleForFile({}), QString());
    // Column 1 shows the weekday by itself, while column 2 builds its text from the day of the
    // month.
    EXPECT_EQ(KstvConfigManager::getScheduleForFile({ { "scheduleCalendarIntervalMatrix", qint64(1) },
                  { "scheduleCalendarIntervalWeekday", QStringLiteral("Friday") } }),
        QStringLiteral("Friday"));
    EXPECT_EQ(KstvConfigManager::getScheduleForFile({ { "scheduleCalendarIntervalMatrix", qint64(2) },
                  { "scheduleCalendarIntervalDay", QStringLiteral("15") } }),
        QStringLiteral("monthly, day 15"));
    // A column with no known meaning gives an empty line, the same as no schedule.
    EXPECT_EQ(KstvConfigManager::getScheduleForFile({ { "scheduleCalendarIntervalMatrix", qint64(7) } }), QString());
}

// Turning on an end-of-scan action asks for its file; a cancelled chooser turns the action off
// again where nothing was chosen before.
TEST_F(SitesFixture, EndOfScanChoosers)
{
    startWithStoredSites({ QVariantMap { { "id", QStringLiteral("s1") } } });
    ASSERT_TRUE(manager->selectSiteWithID(QStringLiteral("s1")));
    // Requests made before this point are dropped, so the list compared below holds only what the
    // following steps asked for.
    ui.choosers.clear();

    form().setOn(QStringLiteral("onFinishOpen"), true);
    // Setting the control only changes its state; handleControl() is what makes the manager react
    // and ask for a file.
    manager->handleControl(QStringLiteral("onFinishOpen"));
    // The second argument tells whether the user confirmed, so this is a cancel with no path
    // chosen.
    manager->chooserDidEnd(KstvChooser::OnFinishOpenFile, false, {});
    EXPECT_FALSE(form().isOn(QStringLiteral("onFinishOpen")));

    form().setOn(QStringLiteral("onFinishSaveSEO"), true);
    manager->handleControl(QStringLiteral("onFinishSaveSEO"));
    manager->chooserDidEnd(KstvChooser::SaveDirectory, true, QStringLiteral("/reports"));
    form().setOn(QStringLiteral("onFinishSaveSummary"), true);
    manager->handleControl(QStringLiteral("onFinishSaveSummary"));
    // The summary action asks for nothing, because the folder chosen for the SEO report already
    // serves it. Three actions were switched on but only two choosers were opened.
    EXPECT_EQ(ui.choosers, QList<KstvChooser>({ KstvChooser::OnFinishOpenFile, KstvChooser::SaveDirectory }));

    form().setOn(QStringLiteral("onFinishSaveSitemap"), true);
    // The chosen path is split at its last slash into the folder "/maps" and the file name
    // "site.xml".
    manager->chooserDidEnd(KstvChooser::SitemapFile, true, QStringLiteral("/maps/site.xml"));
    EXPECT_EQ(manager->getSitemapSaveDirectory(), QStringLiteral("/maps"));
    EXPECT_EQ(manager->getSitemapSaveFilename(), QStringLiteral("site.xml"));
    // Here a file was chosen earlier, so cancelling leaves the action on, unlike the cancelled
    // onFinishOpen above.
    manager->chooserDidEnd(KstvChooser::SitemapFile, false, {});
    EXPECT_TRUE(form().isOn(QStringLiteral("onFinishSaveSitemap")));

    // A chosen list file is offered as a new site, with its path turned into a file URL. It is the
    // only entry because a start with stored sites does not ask for a new one.
    manager->chooserDidEnd(KstvChooser::OpenList, true, QStringLiteral("/pages/index.html"));
    EXPECT_EQ(ui.newSiteUrls, QStringList({ QStringLiteral("file:///pages/index.html") }));

    manager->synchronise();
    const QVariantMap site = *collection->websiteWithID(QStringLiteral("s1"));
    EXPECT_EQ(site.value(QStringLiteral("onFinishSaveDirectory")), QStringLiteral("/reports"));
    EXPECT_EQ(site.value(QStringLiteral("sitemapsavefilename")), QStringLiteral("site.xml"));
}

// The schedule matrix shows the day-of-week or day-of-month fields its column needs.
TEST_F(SitesFixture, ScheduleMatrixShowsItsFields)
{
    struct Case {
        qint64 column;
        bool dayOfMonth;
        bool dayOfWeek;
        bool time;
    };
    // Column 0 hides all three views. Columns 1 and 2 both need the time, but each shows only its
    // own day view.
    for (const Case& testCase :
        { Case { 0, false, false, false }, Case { 1, false, true, true }, Case { 2, true, false, true } }) {
        // The columns reuse one form, so each has to hide what the one before it showed: column 2
        // must close the day-of-week view that column 1 opened.
        manager->implementSettingsFromDictionary({ { "scheduleCalendarIntervalMatrix", testCase.column } });
        EXPECT_EQ(!form().isHidden(QStringLiteral("scheduleDayOfMonthView")), testCase.dayOfMonth) << testCase.column;
        EXPECT_EQ(!form().isHidden(QStringLiteral("scheduleDayOfWeekView")), testCase.dayOfWeek) << testCase.column;
        EXPECT_EQ(!form().isHidden(QStringLiteral("scheduleTimeView")), testCase.time) << testCase.column;
    }
}
