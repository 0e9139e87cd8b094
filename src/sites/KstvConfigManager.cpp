/*
 * Starts and stops one window's site manager, moves data of older versions across and creates
 * sites. The constructors settle which services to use, and setUp must run before a site is shown,
 * since it loads the collection and fills the file list that selection works from. Sites live in a
 * collection that may be shared with other windows. Edits travel from the form through synchronise
 * into that collection, and pushCollectionBackToDefaults then stores it.
 */
#include "sites/KstvConfigManager.h"

#include "platform/AppPaths.h"
#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvHeadlessSiteManagerUi.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesCollection.h"
#include "sites/KstvSystemSpellLanguages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Default user agents of older versions; a user who never changed the text gets the current one.
const QStringList oldUserAgents { QStringLiteral("tarvelin/5"), QStringLiteral("Tarvelin/5"),
    QStringLiteral("tarvelin/6"), QStringLiteral("Tarvelin/6"), QStringLiteral("tarvelin/7"),
    QStringLiteral("Tarvelin/7"), QStringLiteral("tarvelin/8"), QStringLiteral("Tarvelin/8") };

// Copies a folder tree by calling itself for each subfolder: with "old" and "new", the file
// "old/a/b.png" goes to "new/a/b.png". The first failure ends the whole copy and is handed up
// through the callers. QFile::copy does not overwrite, so a file already at the target counts as a
// failure.
Result<void> copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return makeError(ErrorKind::Io, QStringLiteral("cannot create %1").arg(to));
    const QDir source(from);
    // Hidden takes dot files along. Without NoDotAndDotDot the recursion would enter "." and never
    // end.
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            const Result<void> done = copyFolder(entry.filePath(), target);
            if (!done.ok())
                return done;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return makeError(ErrorKind::Io, QStringLiteral("cannot copy %1").arg(entry.filePath()));
        }
    }
    return {};
}

}

KstvConfigManager::KstvConfigManager(QObject* parent)
    : KstvConfigManager(Services {}, parent)
{
}

KstvConfigManager::KstvConfigManager(const Services& services, QObject* parent)
    : QObject(parent)
    , m_collection(services.collection ? services.collection : &KstvSitesCollection::shared())
    , m_ui(services.ui)
    , m_languages(services.languages)
    , m_form(std::make_unique<KstvSettingsForm>())
{
    if (!m_ui) {
        m_ownUi = std::make_unique<KstvHeadlessSiteManagerUi>();
        m_ui = m_ownUi.get();
    }
    if (!m_languages) {
        m_ownLanguages = std::make_unique<KstvSystemSpellLanguages>();
        m_languages = m_ownLanguages.get();
    }
    m_form->setSliderValue(QStringLiteral("numberOfThreads"), 12);
    // Another window (or a merge with another process) may change the collection under us.
    connect(m_collection, &KstvSitesCollection::changed, this, &KstvConfigManager::populateFileList);
}

// Defined here because the header only forward-declares KstvSettingsForm and KstvSpellLanguages,
// and unique_ptr needs the complete types to delete them.
KstvConfigManager::~KstvConfigManager() = default;

Defaults& KstvConfigManager::defaults() { return m_collection->defaults(); }

CredentialStore& KstvConfigManager::credentials() { return m_collection->credentials(); }

void KstvConfigManager::writeDefault(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_collection->lock());
    // The second test stores a value that equals what object() answers while nothing is stored
    // under the key yet. An equal stored value is not written again.
    if (defaults().object(key) != value || !defaults().hasStoredValue(key))
        defaults().set(key, value);
}

void KstvConfigManager::setUp()
{
    const bool hadSites = m_collection->ensureLoaded();

    const QString oldThumbs = QDir(oldDataFolder()).filePath(QStringLiteral("thumbs"));
    const QString newThumbs = AppPaths::subfolder(AppPaths::Subfolder::Thumbs);
    // Runs only while the new folder is missing, so existing thumbnails are never mixed with old
    // ones. A failed copy is logged and set-up goes on.
    if (QFileInfo(oldThumbs).isDir() && !QFileInfo::exists(newThumbs)) {
        (void)AppPaths::ensureDataFolder();
        const Result<void> copied = copyFolder(oldThumbs, newThumbs);
        if (!copied.ok())
            Log::line(
                1, QStringLiteral("error copying %1 to %2, %3").arg(oldThumbs, newThumbs, copied.error().message));
    }

    m_expandedRow = -1;
    migrateUserAgent();
    m_ui->rulesChanged();
    populateFileList();
    m_ui->sitesChanged();
    populateLanguages();

    if (!hadSites) {
        Log::line(2, QStringLiteral("This is firstrun"));
        // This reads the list populateFileList filled above, so it cannot move before that call.
        if (m_fileList.isEmpty())
            m_ui->beginNewSite(QString());
        return;
    }
    if (!defaults().hasValueForKey(QStringLiteral("organiseIntoFolders")))
        writeDefault(QStringLiteral("organiseIntoFolders"), true);
    // A passed id wins over the remembered selection; with both empty, no site is selected here.
    const QString toShow = m_passedID.isEmpty() ? defaults().string(QStringLiteral("newUISelectedID")) : m_passedID;
    if (!toShow.isEmpty())
        selectSiteWithID(toShow);
}

// Ends the updates from the collection. setUp does not restore them, as the connection is made in
// the constructor.
void KstvConfigManager::cleanUp() { disconnect(m_collection, nullptr, this, nullptr); }

void KstvConfigManager::prepareForScan() { synchronise(); }

void KstvConfigManager::applicationWillQuit()
{
    // The form goes first, or its latest edits would be absent from what is stored.
    synchronise();
    pushCollectionBackToDefaults();
}

void KstvConfigManager::migrateUserAgent()
{
    const QString key = QStringLiteral("userAgentString");
    // Only an exact, case-sensitive match is replaced: "Tarvelin/7" is, "Tarvelin/7 custom" stays.
    // With no registered default the key is removed.
    if (!defaults().hasStoredValue(key) || !oldUserAgents.contains(defaults().object(key).toString()))
        return;
    const QVariant current = defaults().registeredDefaults().value(key);
    QMutexLocker lock(&m_collection->lock());
    if (current.isValid())
        defaults().set(key, current);
    else
        defaults().remove(key);
}

QString KstvConfigManager::languageForNewSite() const
{
    const QStringList preferred = m_languages->preferredLanguages();
    return preferred.isEmpty() ? QString() : KstvSpellLanguages::displayName(preferred.first());
}

QVariantMap KstvConfigManager::getBlankSettings() const
{
    return KstvSiteSettings::blankSettings(m_collection->defaults(), languageForNewSite());
}

QString KstvConfigManager::getNewFilename() const
{
    return KstvSiteSettings::newSiteId([this](const QString& id) { return m_collection->containsID(id); });
}

QString KstvConfigManager::addNewSite(const QString& name, const QString& startingUrl, const QString& folder)
{
    // Saves pending form edits into the site that is still current, before selectSiteWithID below
    // fills the form with the new one.
    synchronise();
    QVariantMap site = getBlankSettings();
    const QString id = getNewFilename();
    site.insert(QStringLiteral("id"), id);
    site.insert(QStringLiteral("name"), name);
    site.insert(QStringLiteral("startingUrl"), startingUrl);
    if (!folder.isEmpty())
        site.insert(QStringLiteral("folder"), folder);
    m_collection->insertAtFront(site);
    pushCollectionBackToDefaults();
    // The list must hold the new site before selectSiteWithID looks for its row.
    populateFileList();
    selectSiteWithID(id);
    return id;
}

// Works from the stored dictionary and, unlike addNewSite, does not select the result. Passwords
// are kept under the site id in the credential store, so they are copied separately to the new id.
QString KstvConfigManager::copyWebsite(const QString& id)
{
    const std::optional<QVariantMap> source = websiteWithID(id);
    if (!source)
        return {};
    QVariantMap copy = *source;
    const QString newId = getNewFilename();
    copy.insert(QStringLiteral("id"), newId);
    (void)credentials().copyPasswords(id, newId, KstvSiteSettings::passwordKeys());
    m_collection->insertAtFront(copy);
    pushCollectionBackToDefaults();
    return newId;
}

QStringList KstvConfigManager::trimEachItemInArray(const QStringList& texts)
{
    return KstvSiteSettings::trimEachItemInArray(texts);
}

QString KstvConfigManager::filenameFromURL(const QString& url) { return KstvSiteSettings::filenameFromURL(url); }

#include "moc_KstvConfigManager.cpp"
