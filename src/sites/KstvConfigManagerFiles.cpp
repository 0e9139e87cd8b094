// The settings-file role of the site manager: export, opening a settings file, choosing the site
// of a loaded scan, the import of version 5 and 6 sites, and the file a scheduled scan opens.

#include "sites/KstvConfigManager.h"

#include "platform/AppPaths.h"
#include "platform/Dates.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesCollection.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The extension goes to the save panel in exportMenuItem and into the schedule copy's name.
// chooserDidEnd compares against its own literal of the same text, so a change here has to be made
// there too.
const QString settingsExtension = QStringLiteral("zurorararo");

// Keys of an old site file that keep their name.
const QStringList copiedOldKeys { QStringLiteral("wordpressUrls"), QStringLiteral("ftpdirectory"),
    QStringLiteral("ftppassword"), QStringLiteral("ftpserver"), QStringLiteral("ftpusername"),
    QStringLiteral("scheduleCalendarIntervalDay"), QStringLiteral("scheduleCalendarIntervalHours"),
    QStringLiteral("scheduleCalendarIntervalMatrix"), QStringLiteral("scheduleCalendarIntervalMinutes"),
    QStringLiteral("scheduleCalendarIntervalWeekday"), QStringLiteral("TarvelinAttemptAuthentication"),
    QStringLiteral("authenticationpassword"), QStringLiteral("authenticationpasswordfieldname"),
    QStringLiteral("authenticationusername"), QStringLiteral("authenticationusernamefieldname"),
    QStringLiteral("blacklistByRobotsTxt"), QStringLiteral("blacklistCheckContent"), QStringLiteral("checkBlacklist"),
    QStringLiteral("checkGrammar"), QStringLiteral("checkSpelling"), QStringLiteral("countKeywords"),
    QStringLiteral("customHeaderKey1"), QStringLiteral("customHeaderKey2"), QStringLiteral("customHeaderKey3"),
    QStringLiteral("customHeaderValue1"), QStringLiteral("customHeaderValue2"), QStringLiteral("customHeaderValue3"),
    QStringLiteral("customPostKey1"), QStringLiteral("customPostKey2"), QStringLiteral("customPostKey3"),
    QStringLiteral("customPostValue1"), QStringLiteral("customPostValue2"), QStringLiteral("customPostValue3"),
    QStringLiteral("defaultLocalFileName"), QStringLiteral("language"), QStringLiteral("onFinishAlert"),
    QStringLiteral("onFinishEmailAddress"), QStringLiteral("onFinishFTPSitemap"), QStringLiteral("onFinishOpen"),
    QStringLiteral("onFinishOpenFile"), QStringLiteral("onFinishSaveBadLinks"), QStringLiteral("onFinishSaveDirectory"),
    QStringLiteral("onFinishSaveSEO"), QStringLiteral("onFinishSaveSitemap"), QStringLiteral("onFinishSaveSummary"),
    QStringLiteral("onFinishSendEmail"), QStringLiteral("orphanblacklist"), QStringLiteral("orphanftpdirectory"),
    QStringLiteral("orphanftppassword"), QStringLiteral("orphanftpserver"), QStringLiteral("orphanftpthreads"),
    QStringLiteral("orphanftpusername"), QStringLiteral("runJS"), QStringLiteral("parsePDFs"),
    QStringLiteral("summaryReportFormat"), QStringLiteral("status") };

// Old key -> new key, copied when present.
const QList<std::pair<QString, QString>> renamedOldKeys { { QStringLiteral("url"), QStringLiteral("startingUrl") },
    { QStringLiteral("name"), QStringLiteral("name") },
    { QStringLiteral("followQuerystring"), QStringLiteral("trimQuery") },
    { QStringLiteral("followCheckbox"), QStringLiteral("singlePage") },
    { QStringLiteral("numberOfThreads"), QStringLiteral("numberOfThreads") },
    { QStringLiteral("timeOut"), QStringLiteral("timeout") }, { QStringLiteral("delay"), QStringLiteral("delay") },
    { QStringLiteral("nofollowCheckbox"), QStringLiteral("dontFollowNofollowLinks") },
    { QStringLiteral("KestrovanSitemapOnly"), QStringLiteral("internalOnly") },
    { QStringLiteral("KestrovanHashIsBad"), QStringLiteral("hashIsBad") },
    { QStringLiteral("ignoreSlash"), QStringLiteral("shouldIgnoreSlash") },
    { QStringLiteral("checkImages"), QStringLiteral("checkImages") },
    { QStringLiteral("archivePages"), QStringLiteral("shouldArchive") },
    { QStringLiteral("sitemapRules"), QStringLiteral("sitemapRules") } };

// These four are compared as text in sameSchedule. The matrix choice is a number and is compared
// separately there.
const QStringList scheduleTexts { QStringLiteral("scheduleCalendarIntervalDay"),
    QStringLiteral("scheduleCalendarIntervalHours"), QStringLiteral("scheduleCalendarIntervalMinutes"),
    QStringLiteral("scheduleCalendarIntervalWeekday") };

// Tells sites of the same name apart in openSettings. Two sites that both lack one of the texts
// count as different, so a match needs all four texts present and equal on both sides.
bool sameSchedule(const QVariantMap& one, const QVariantMap& other)
{
    for (const QString& key : scheduleTexts) {
        // A text missing on either side never matches.
        if (!one.contains(key) || !other.contains(key) || one.value(key).toString() != other.value(key).toString())
            return false;
    }
    // The matrix is compared as an integer and without the presence check the texts get.
    const QString matrix = QStringLiteral("scheduleCalendarIntervalMatrix");
    return KstvSiteSettings::integerOf(one.value(matrix)) == KstvSiteSettings::integerOf(other.value(matrix));
}

// Id "abc" gives "Tarvelin5Scanabc.zurorararo". schedulePanelOK writes under this name and
// isScheduleCopy recognises the file by it, so both have to go on using this function. The
// two-argument arg fills both places in one pass, so a "%2" inside an id would stay as it is.
QString scheduleCopyName(const QString& siteId)
{
    return QStringLiteral("Tarvelin5Scan%1.%2").arg(siteId, settingsExtension);
}

// Takes the map by value, so the caller's site keeps its entries. synchronise may leave a plain
// password in a site while the credential store refuses it, which is why whatever is written to a
// settings file goes through here first.
QVariantMap withoutPasswords(QVariantMap site)
{
    for (const QString& key : KstvSiteSettings::passwordKeys())
        site.remove(key);
    return site;
}

}

// absolutePath drops the last part of the data folder's path, so the result is a sibling of that
// folder: "/data/App" gives "/data/Tarvelin5". This relies on the data folder having no trailing
// slash, since "/data/App/" would give a folder inside it.
QString KstvConfigManager::oldDataFolder()
{
    return QDir(QFileInfo(AppPaths::dataFolder()).absolutePath()).filePath(QStringLiteral("Tarvelin5"));
}

QString KstvConfigManager::getScheduleForFile(const QVariantMap& site)
{
    return KstvSiteSettings::scheduleForFile(site);
}

// Beeps when no site is selected and stops quietly when the panel gives back an empty path. The
// result of the export is dropped here; a failed write leaves its trace in the log line of
// exportSettingsTo.
void KstvConfigManager::exportMenuItem()
{
    if (!currentSelectedWebsite()) {
        m_ui->beep();
        return;
    }
    const QString path = m_ui->chooseSavePath(localised(QStringLiteral("Export settings")), settingsExtension);
    if (path.isEmpty())
        return;
    (void)exportSettingsTo(path);
}

// Saves the form into the selected site, then writes that site as XML without its passwords. The
// caller gets NotFound when no site is selected, or the result of the write.
Result<void> KstvConfigManager::exportSettingsTo(const QString& path)
{
    // Edits still in the form belong in the file.
    synchronise();
    // Fetched only after synchronise, because that call replaces the stored site with a new map. A
    // copy taken earlier would lack the edits still in the form. synchronise does nothing without
    // a selection, so that case is reported here.
    const std::optional<QVariantMap> current = currentSelectedWebsite();
    if (!current)
        return makeError(ErrorKind::NotFound, QStringLiteral("no site is selected"));
    const Result<void> written = PropertyList::writeFile(path, withoutPasswords(*current), PropertyList::Format::Xml);
    if (!written.ok())
        Log::line(1, QStringLiteral("config not written successfully to %1").arg(path));
    return written;
}

// True only for the exact file schedulePanelOK would write for this site, and openSettings starts
// a scan without asking on the strength of it. Folder and name must both match, and an empty id
// never does. Paths are compared as text without resolving symbolic links, so a copy reached
// through a link counts as an ordinary file and the user is asked.
bool KstvConfigManager::isScheduleCopy(const QString& path, const QString& siteId)
{
    const QFileInfo file(path);
    return !siteId.isEmpty() && file.absolutePath() == QFileInfo(AppPaths::dataFolder()).absoluteFilePath()
        && file.fileName() == scheduleCopyName(siteId);
}

// Looks for a stored site by id, then by name and schedule, then by name alone, and adds the file
// as a new site if all three fail. The site is then selected. Only a match by id can lead to a
// scan. Each return first emits settingsFileOpened, and a missing or unreadable file reports the
// outcome as it was constructed.
KstvOpenSettingsOutcome KstvConfigManager::openSettings(const QString& path)
{
    KstvOpenSettingsOutcome outcome;
    m_ui->clearSearch();
    populateFileList();
    if (!QFileInfo(path).isFile()) {
        Log::line(2, QStringLiteral("cm can't find %1").arg(path));
        Q_EMIT settingsFileOpened(outcome);
        return outcome;
    }
    const Result<QVariant> read = PropertyList::readFile(path);
    // A property list may hold something other than a dictionary at its root. toMap would turn
    // that into an empty map, which would match no stored site and be added as a new one, so the
    // type is checked first.
    if (!read.ok() || read.value().metaType().id() != QMetaType::QVariantMap) {
        Log::line(1, QStringLiteral("%1 is not a settings file").arg(path));
        Q_EMIT settingsFileOpened(outcome);
        return outcome;
    }
    QVariantMap file = read.value().toMap();
    const QString fileId = KstvSiteSettings::idOf(file);
    const QString name = file.value(QStringLiteral("name")).toString();
    // Keeps a missing name apart from an empty one. Both read as empty text, and without this a
    // nameless file could match a stored site whose name is empty.
    const bool hasName = file.contains(QStringLiteral("name"));

    std::optional<QVariantMap> found;
    // The lookup is inside the condition so that it is skipped for an empty id. found stays empty
    // when no stored site has the id, and the search by name follows.
    if (!fileId.isEmpty() && (found = m_collection->websiteWithID(fileId)))
        outcome.action = KstvOpenSettingsOutcome::Action::SelectedStoredById;
    if (!found && hasName) {
        // Several sites may share a name. If two are called "Shop" and the file's schedule equals
        // that of the second, this pass picks the second, where the name alone would have picked
        // the first.
        for (const QVariant& entry : m_collection->sites()) {
            const QVariantMap site = entry.toMap();
            if (site.value(QStringLiteral("name")).toString() == name && site.contains(QStringLiteral("name"))
                && sameSchedule(site, file)) {
                found = site;
                break;
            }
        }
        // With no equal schedule the first site of that name in collection order is taken, for
        // example when the schedule was changed after the file was written.
        if (!found) {
            for (const QVariant& entry : m_collection->sites()) {
                const QVariantMap site = entry.toMap();
                if (site.contains(QStringLiteral("name")) && site.value(QStringLiteral("name")).toString() == name) {
                    found = site;
                    break;
                }
            }
        }
        if (found)
            outcome.action = KstvOpenSettingsOutcome::Action::SelectedStoredByName;
    }

    // A matched site keeps its stored settings, and nothing from the file is merged into it. After
    // a match by name the id reported is the stored one, which may differ from the id in the file.
    if (found) {
        outcome.siteId = KstvSiteSettings::idOf(*found);
    } else {
        Log::line(2, QStringLiteral("no existing settings matching id %1 / %2").arg(fileId, name));
        Log::line(2, QStringLiteral("adding it"));
        // A file without a usable id would otherwise be added again at every synchronisation;
        // an id of another form could reach outside the folders its file names are made in.
        outcome.siteId = KstvSiteSettings::isSiteIdForm(fileId) ? fileId : getNewFilename();
        // The id has to be in the map before it is stored, because passwords are filed under it
        // and selectSiteWithID looks for it below.
        file.insert(QStringLiteral("id"), outcome.siteId);
        // Runs before the map goes to the collection, so that the collection and the defaults
        // receive the map as this call leaves it.
        KstvSiteSettings::movePlainPasswords(file, outcome.siteId, credentials());
        replaceDefaultsWebsiteWithIDWithThisVersion(QString(), file);
        pushCollectionBackToDefaults();
        // The list is filled again so that the added site is known to it before the selection
        // below.
        populateFileList();
        m_ui->requestThumbnail(file, true);
        outcome.action = KstvOpenSettingsOutcome::Action::Added;
    }

    // Selecting comes before the question about scanning, because the alert takes the site's name
    // from the current selection.
    selectSiteWithID(outcome.siteId);
    // Only the schedule's own copy (a stored id) scans unattended, with its stored settings and
    // end-of-scan actions; a file a person opened with a stored id asks first.
    if (outcome.action == KstvOpenSettingsOutcome::Action::SelectedStoredById) {
        if (isScheduleCopy(path, outcome.siteId)) {
            outcome.startsScan = true;
            outcome.finishAction = FinishAction::EndOfScanActions;
        } else {
            const QString siteName = getNameForCurrentSite();
            // The buttons are counted from 0, so 1 means "Scan". The closing 0 makes "Don't Scan"
            // the preset answer, so an unattended run does not start a scan from a file that is
            // not the schedule's own copy.
            outcome.startsScan
                = m_ui->runAlert({ localised(QStringLiteral("Scan this site now?")),
                      localised(QStringLiteral("The settings file belongs to \"%1\", which is "
                                               "now selected."))
                          .arg(siteName),
                      { localised(QStringLiteral("Don't Scan")), localised(QStringLiteral("Scan")) }, 0 })
                == 1;
        }
    }
    Q_EMIT settingsFileOpened(outcome);
    return outcome;
}

// Prefers the id and falls back to the first stored site with the name. Unlike openSettings it
// never adds a site: without a match it logs the fact and returns false.
bool KstvConfigManager::selectAppropriateWebsiteForName(const QString& id, const QString& name)
{
    Log::line(2, QStringLiteral("selecting website for %1 / %2").arg(id, name));
    m_ui->clearSearch();
    populateFileList();
    std::optional<QVariantMap> found = id.isEmpty() ? std::nullopt : m_collection->websiteWithID(id);
    // An empty name is not searched for, since a stored site without a name reads as empty text
    // and would match it.
    if (!found && !name.isEmpty()) {
        for (const QVariant& entry : m_collection->sites()) {
            if (entry.toMap().value(QStringLiteral("name")).toString() == name) {
                found = entry.toMap();
                break;
            }
        }
    }
    if (!found) {
        Log::line(1, QStringLiteral("no existing settings matching id %1 / %2").arg(id, name));
        return false;
    }
    return selectSiteWithID(KstvSiteSettings::idOf(*found));
}

// Reads the id and name of the site out of the scan data. A file that can't be read gives an empty
// map, so both texts are empty, nothing matches and the result is false.
bool KstvConfigManager::selectAppropriateWebsiteFor(const QString& scanDataPath)
{
    if (!QFileInfo::exists(scanDataPath)) {
        Log::line(1, QStringLiteral("cm can't find %1").arg(scanDataPath));
        return false;
    }
    const Result<QVariant> read = PropertyList::readFile(scanDataPath);
    const QVariantMap data = read.ok() ? read.value().toMap() : QVariantMap();
    return selectAppropriateWebsiteForName(data.value(QStringLiteral("selectedSiteID")).toString(),
        data.value(QStringLiteral("selectedSiteName")).toString());
}

// Builds a new site from the listed keys only; whatever else the old site holds is dropped. A
// listed key the old site lacks stays out rather than being stored empty, so that the form's
// fallback for a missing value still applies. For example "url" becomes "startingUrl" and
// "timeOut" becomes "timeout".
QVariantMap KstvConfigManager::importedSite(const QVariantMap& old, const QString& id) const
{
    QVariantMap site;
    for (const auto& [oldKey, newKey] : renamedOldKeys) {
        if (old.contains(oldKey))
            site.insert(newKey, old.value(oldKey));
    }
    for (const QString& key : copiedOldKeys) {
        if (old.contains(key))
            site.insert(key, old.value(key));
    }
    // These two are written even when the old site has no such value, then as empty text. Their
    // capitals differ from the form's own keys, and implementSettingsFromDictionary prefers this
    // spelling until synchronise removes it.
    site.insert(QStringLiteral("sitemapSaveDirectory"), old.value(QStringLiteral("sitemapsavedirectory")).toString());
    site.insert(QStringLiteral("sitemapSaveFilename"), old.value(QStringLiteral("sitemapsavefilename")).toString());

    // The stamp may be a real date, kept as it is, or text, which has to be parsed. Text that
    // gives no valid date is logged and the key left out; a missing stamp is skipped without a log
    // line.
    const QVariant stamp = old.value(QStringLiteral("dateStamp"));
    if (stamp.metaType().id() == QMetaType::QDateTime) {
        site.insert(QStringLiteral("dateStamp"), stamp);
    } else if (stamp.isValid()) {
        const QDateTime date = Dates::parseDayMonthYearTime(stamp.toString());
        if (date.isValid())
            site.insert(QStringLiteral("dateStamp"), date);
        else
            Log::line(1, QStringLiteral("can't make a date from %1").arg(stamp.toString()));
    }

    const Defaults& store = m_collection->defaults();
    site.insert(QStringLiteral("handleCookies"), false);
    // The limits come from the user's defaults and not from the old site. With no stored
    // linksLimit the site gets 200000.
    for (const auto& [key, fallback] : { std::pair { "linksLimit", 200000 }, std::pair { "levelsLimit", 100 },
             std::pair { "occurrencesLimit", 100 } }) {
        const QVariant stored = store.object(QString::fromLatin1(key));
        site.insert(QString::fromLatin1(key), stored.isValid() ? stored : QVariant(qint64(fallback)));
    }
    site.insert(QStringLiteral("limitOccurrences"), store.boolean(QStringLiteral("limitOccurrences")));
    site.insert(QStringLiteral("id"), id);
    return site;
}

// Asks for consent, then adds one site for each readable settings file in the old folder. Returns
// how many were added, which is 0 when the folder is empty or the user cancels.
int KstvConfigManager::importv5Urls()
{
    const QString folder = oldDataFolder();
    if (folder.isEmpty()) {
        m_ui->beep();
        return 0;
    }
    const QString title = localised(QStringLiteral("Import v5/6 website configs"));
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.isEmpty()) {
        m_ui->runAlert({ title, localised(QStringLiteral("No v5/6 website configurations found")),
            { localised(QStringLiteral("OK")) }, 0 });
        return 0;
    }
    // The number is put in with replace because "%i" is not a place marker that QString::arg
    // knows.
    const QString question = localised(
        QStringLiteral("are you sure that you want to import %i website configurations from verion 5 / 6 ?"))
                                 .replace(QLatin1String("%i"), QString::number(entries.size()));
    // The user asked for the import, so an unattended answer goes on with it.
    if (m_ui->runAlert(
            { title, question, { localised(QStringLiteral("Cancel")), localised(QStringLiteral("Continue")) }, 1 })
        != 1)
        return 0;

    // One base id serves the whole import, and the entry's index is appended to it. Skipped
    // entries use up their index: with base "X" and entries ".x", "a" and "b", the two sites get
    // "X1" and "X2". The ids therefore differ within one import but need not be consecutive.
    const QString baseId = getNewFilename();
    int imported = 0;
    for (int index = 0; index < entries.size(); ++index) {
        const QString& entry = entries.at(index);
        if (entry.startsWith(QLatin1Char('.')) || entry == QLatin1String("temp") || entry == QLatin1String("lastused"))
            continue;
        const QString path = QDir(folder).filePath(entry);
        // Subfolders are listed along with files, and are passed over here.
        if (!QFileInfo(path).isFile()) {
            Log::line(1, QStringLiteral("no file at path %1").arg(path));
            continue;
        }
        const Result<QVariant> read = PropertyList::readFile(path);
        if (!read.ok() || read.value().metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap old = read.value().toMap();
        Log::line(2, QStringLiteral("+++ adding %1").arg(old.value(QStringLiteral("name")).toString()));
        const QString id = baseId + QString::number(index);
        QVariantMap site = importedSite(old, id);
        // The passwords are handled under the new id before the site is appended, as in
        // openSettings.
        KstvSiteSettings::movePlainPasswords(site, id, credentials());
        m_collection->append(site);
        m_ui->requestThumbnail(site, false);
        ++imported;
    }

    // Saved once after the loop, so the sites appended above are only in the collection until this
    // call.
    pushCollectionBackToDefaults();
    populateFileList();
    m_ui->sitesChanged();
    m_ui->runAlert({ title, QStringLiteral("%1 %2").arg(imported).arg(localised(QStringLiteral("websites imported"))),
        { localised(QStringLiteral("OK")) }, 0 });
    return imported;
}

// Writes the copy that a scheduled scan opens and returns its path. It does not call synchronise,
// so edits still in the form get into the file only if the caller has saved them first. Fails with
// NotFound when no site is selected, or with the error from creating the folder or writing the
// file.
Result<QString> KstvConfigManager::schedulePanelOK()
{
    const std::optional<QVariantMap> current = currentSelectedWebsite();
    if (!current)
        return makeError(ErrorKind::NotFound, QStringLiteral("no site is selected"));
    const QString id = KstvSiteSettings::idOf(*current);
    const std::optional<QVariantMap> stored = m_collection->websiteWithID(id);
    const Result<QString> folder = AppPaths::ensureDataFolder();
    if (!folder.ok())
        return folder.error();
    // Folder and name have to stay as isScheduleCopy expects them; otherwise the scheduled run
    // would stop at the question in openSettings.
    const QString path = QDir(folder.value()).filePath(scheduleCopyName(id));
    // Leaving out the passwords costs the scheduled scan nothing: openSettings finds the stored
    // site by its id and uses that site's settings, not those in the file.
    const Result<void> written
        = PropertyList::writeFile(path, withoutPasswords(stored.value_or(*current)), PropertyList::Format::Xml);
    if (!written.ok())
        return written.error();
    return path;
}
