/*
 * Holds the process's one list of site dictionaries and keeps it in step with the defaults file,
 * which other processes may write too. ensureLoaded() fills the list once and repairs entries
 * without an id or with plain passwords. Edits then change m_sites in memory, record the touched
 * ids and emit changed(); nothing reaches the file until push(). There the id sets for changed,
 * deleted and last stored sites let merged() decide, site by site, whether this process's version
 * or the one on disc survives. After a push the sets start afresh from the merged list.
 */
#include "sites/KstvSitesCollection.h"

#include "platform/AppPaths.h"
#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "sites/KstvSiteSettings.h"

#include <QFileInfo>
#include <QHash>
#include <QLockFile>

namespace {

// Used both as the key in m_defaults and as the top-level key when the file is read directly, so
// the two must stay the same.
const QString websitesKey = QStringLiteral("websites");

}

KstvSitesCollection::KstvSitesCollection(Defaults& defaults, CredentialStore& credentials, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_credentials(credentials)
{
}

KstvSitesCollection::~KstvSitesCollection() = default;

KstvSitesCollection& KstvSitesCollection::shared()
{
    // Built on the first call and kept until the process ends; it starts empty, so ensureLoaded()
    // has to be called before its sites can be used.
    static KstvSitesCollection collection(Defaults::shared(), CredentialStore::shared());
    return collection;
}

bool KstvSitesCollection::ensureLoaded()
{
    if (m_loaded)
        return !m_sites.isEmpty();
    // Set before the push() below, whose changed() signal may reach a slot that calls
    // ensureLoaded() again; that call then returns at once.
    m_loaded = true;
    m_sites = m_defaults.array(websitesKey);
    // Taken before the loop hands out new ids, so the set holds just the ids that really were in
    // the stored list.
    m_storedIds = idsOf(m_sites);

    bool needsStore = false;
    for (QVariant& entry : m_sites) {
        QVariantMap site = entry.toMap();
        bool changedSite = false;
        // A site without a usable id could never be replaced by id, and every synchronisation
        // would add it once more.
        if (KstvSiteSettings::idOf(site).isEmpty()) {
            site.insert(QStringLiteral("id"),
                KstvSiteSettings::newSiteId([this](const QString& id) { return containsID(id); }));
            changedSite = true;
        }
        changedSite |= KstvSiteSettings::movePlainPasswords(site, KstvSiteSettings::idOf(site), m_credentials);
        if (changedSite) {
            // The entry is a copy until it is written back here. Writing it back before the next
            // turn also lets containsID() see the new id when a later site needs one.
            entry = site;
            markChanged(KstvSiteSettings::idOf(site));
            needsStore = true;
        }
    }
    if (needsStore)
        (void)push();
    return !m_sites.isEmpty();
}

QSet<QString> KstvSitesCollection::idsOf(const QVariantList& sites)
{
    QSet<QString> ids;
    for (const QVariant& entry : sites) {
        const QString id = KstvSiteSettings::idOf(entry.toMap());
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// An id marked here makes merged() keep this process's version of the site over the one on disc at
// the next push().
void KstvSitesCollection::markChanged(const QString& id)
{
    if (!id.isEmpty())
        m_changedIds.insert(id);
}

QVariantMap KstvSitesCollection::siteAt(int index) const
{
    if (index < 0 || index >= m_sites.size())
        return {};
    return m_sites.at(index).toMap();
}

std::optional<QVariantMap> KstvSitesCollection::websiteWithID(const QString& id) const
{
    if (m_sites.isEmpty()) {
        Log::line(0, QStringLiteral("we have no websites in defaults"));
        return std::nullopt;
    }
    for (const QVariant& entry : m_sites) {
        const QVariantMap site = entry.toMap();
        // Sites without a usable id also yield "" from idOf, so an empty id has to be refused or
        // it would match one of them.
        if (!id.isEmpty() && KstvSiteSettings::idOf(site) == id)
            return site;
    }
    return std::nullopt;
}

bool KstvSitesCollection::containsID(const QString& id) const
{
    if (id.isEmpty())
        return false;
    for (const QVariant& entry : m_sites) {
        if (KstvSiteSettings::idOf(entry.toMap()) == id)
            return true;
    }
    return false;
}

void KstvSitesCollection::replaceWebsiteWithID(const QString& id, const QVariantMap& site)
{
    KstvSiteSettings::checkOutObjectsInDictionary(site);
    if (m_sites.isEmpty())
        Log::line(0, QStringLiteral("****  no websites in Defaults"));
    // Marks the id inside the new dictionary, since that is the id merged() will find in m_sites.
    markChanged(KstvSiteSettings::idOf(site));
    if (!id.isEmpty() && !m_sites.isEmpty()) {
        qsizetype last = -1;
        for (qsizetype index = 0; index < m_sites.size(); ++index) {
            if (KstvSiteSettings::idOf(m_sites.at(index).toMap()) == id)
                last = index;
        }
        if (last >= 0) {
            m_sites[last] = site;
            Q_EMIT changed();
            return;
        }
        Log::line(0, QStringLiteral("unable to find site with id: %1").arg(id));
    }
    m_sites.prepend(site);
    Q_EMIT changed();
}

void KstvSitesCollection::deleteWebsiteWithID(const QString& id)
{
    if (id.isEmpty())
        return;
    for (qsizetype index = 0; index < m_sites.size(); ++index) {
        if (KstvSiteSettings::idOf(m_sites.at(index).toMap()) != id)
            continue;
        m_sites.removeAt(index);
        // Passwords are stored per id, so they go only when no duplicate still uses it. The
        // deletion is recorded under the same condition; without that record merged() could not
        // tell a site deleted here from one added elsewhere.
        if (!containsID(id)) {
            (void)m_credentials.removePasswords(id, KstvSiteSettings::passwordKeys());
            m_deletedIds.insert(id);
            m_changedIds.remove(id);
        }
        Q_EMIT changed();
        return;
    }
}

void KstvSitesCollection::insertAtFront(const QVariantMap& site)
{
    KstvSiteSettings::checkOutObjectsInDictionary(site);
    markChanged(KstvSiteSettings::idOf(site));
    m_sites.prepend(site);
    Q_EMIT changed();
}

void KstvSitesCollection::append(const QVariantMap& site)
{
    KstvSiteSettings::checkOutObjectsInDictionary(site);
    markChanged(KstvSiteSettings::idOf(site));
    m_sites.append(site);
    Q_EMIT changed();
}

void KstvSitesCollection::setSites(const QVariantList& sites)
{
    // Marking every id makes this process's content, not just its order, win at the next push().
    for (const QString& id : idsOf(sites))
        markChanged(id);
    m_sites = sites;
    Q_EMIT changed();
}

QString KstvSitesCollection::lockFilePath() const
{
    if (m_defaults.path().isEmpty())
        return {};
    return m_defaults.path() + QStringLiteral(".websites.lock");
}

std::optional<QVariantList> KstvSitesCollection::storedOnDisc() const
{
    if (m_defaults.path().isEmpty() || !QFileInfo::exists(m_defaults.path()))
        return std::nullopt;
    // Reads the file itself and not m_defaults, so the answer is what the file holds at this
    // moment. An empty result means there is nothing to merge with, which differs from a stored
    // list that is empty.
    const Result<QVariant> stored = PropertyList::readFile(m_defaults.path());
    if (!stored.ok())
        return std::nullopt;
    const QVariantMap values = stored.value().toMap();
    if (!values.contains(websitesKey))
        return std::nullopt;
    return values.value(websitesKey).toList();
}

// Example: this process loaded A and B, changed A, and the disc now holds B and C. C is a newcomer
// and goes first, A stays because it was changed, and B is taken from the disc, giving C, A, B.
// Had A not been changed, it would count as deleted elsewhere and be dropped.
QVariantList KstvSitesCollection::merged(const QVariantList& onDisc) const
{
    QHash<QString, QVariantMap> storedById;
    QVariantList newcomers;
    const QSet<QString> ours = idsOf(m_sites);
    for (const QVariant& entry : onDisc) {
        const QVariantMap site = entry.toMap();
        const QString id = KstvSiteSettings::idOf(site);
        // Of several stored sites with the same id, the first one counts.
        if (id.isEmpty() || storedById.contains(id))
            continue;
        storedById.insert(id, site);
        // Another process added it since we last looked.
        if (!ours.contains(id) && !m_deletedIds.contains(id) && !m_storedIds.contains(id))
            newcomers.append(site);
    }

    QVariantList result = newcomers;
    for (const QVariant& entry : m_sites) {
        const QString id = KstvSiteSettings::idOf(entry.toMap());
        if (id.isEmpty() || m_changedIds.contains(id)) {
            result.append(entry);
            continue;
        }
        const auto stored = storedById.constFind(id);
        if (stored != storedById.constEnd()) {
            result.append(*stored);
            continue;
        }
        // Stored before and gone now: another process deleted it, and this one never touched it.
        if (m_storedIds.contains(id))
            continue;
        // Reached by a site that is neither marked, on disc nor in the last stored set; it is kept
        // rather than lost.
        result.append(entry);
    }
    return result;
}

Result<void> KstvSitesCollection::push()
{
    for (const QVariant& entry : m_sites)
        KstvSiteSettings::checkOutObjectsInDictionary(entry.toMap());

    QMutexLocker locker(&m_lock);
    const QVariantList before = m_sites;
    Result<void> outcome;
    const QString lockPath = lockFilePath();
    if (lockPath.isEmpty()) {
        m_defaults.set(websitesKey, m_sites);
    } else {
        // In a fresh home the configuration folder does not exist yet, and a lock file cannot
        // be made in a folder that is missing.
        if (Result<QString> folder = AppPaths::ensureFolder(QFileInfo(lockPath).absolutePath()); !folder)
            Log::line(0, QStringLiteral("unable to make the settings folder: %1").arg(folder.error().message));
        // Held to the end of this block, so reading, merging and saving form one step for other
        // processes. Releasing it before the save would let a write in between be overwritten
        // unseen.
        QLockFile fileLock(lockPath);
        // Milliseconds: a lock older than 30 seconds counts as abandoned, and the attempt below
        // waits at most 10 seconds.
        fileLock.setStaleLockTime(30000);
        if (!fileLock.tryLock(10000))
            Log::line(0, QStringLiteral("could not lock %1; storing the sites without merging").arg(lockPath));
        else if (const std::optional<QVariantList> onDisc = storedOnDisc())
            m_sites = merged(*onDisc);
        m_defaults.set(websitesKey, m_sites);
        outcome = m_defaults.save();
        if (!outcome.ok())
            Log::line(0, QStringLiteral("unable to store the sites: %1").arg(outcome.error().message));
    }
    m_storedIds = idsOf(m_sites);
    m_changedIds.clear();
    m_deletedIds.clear();
    // Released before changed() is emitted, so this function does not hold the lock while slots
    // run.
    locker.unlock();
    if (m_sites != before)
        Q_EMIT changed();
    return outcome;
}

#include "moc_KstvSitesCollection.cpp"
