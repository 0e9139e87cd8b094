#pragma once

#include "platform/Result.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class CredentialStore;
class Defaults;

/// The user's sites: an ordered list of site settings dictionaries, one per process (every site
/// window shares it), stored under the user default "websites".
///
/// Dictionaries are replaced whole, never edited in place. Storing (`push`) merges per site id
/// with what another process stored meanwhile, under a lock file next to the defaults file:
/// sites this process changed or added win, sites it did not touch take the stored version, and
/// sites another process added are kept, so no window of either process loses a site.
class KstvSitesCollection : public QObject {
    Q_OBJECT
public:
    KstvSitesCollection(Defaults& defaults, CredentialStore& credentials, QObject* parent = nullptr);
    ~KstvSitesCollection() override;

    /// The process-wide collection over the shared defaults and credential store.
    static KstvSitesCollection& shared();

    /// Reads "websites" the first time it is called; later calls do nothing. Sites holding a
    /// plain password have it moved into the credential store, and the collection is then
    /// stored again. Answers whether the collection held any site.
    bool ensureLoaded();
    bool isLoaded() const { return m_loaded; }

    const QVariantList& sites() const { return m_sites; }
    int count() const { return int(m_sites.size()); }
    bool isEmpty() const { return m_sites.isEmpty(); }
    QVariantMap siteAt(int index) const;

    /// The first site with that id (texts compared exactly).
    std::optional<QVariantMap> websiteWithID(const QString& id) const;
    bool containsID(const QString& id) const;

    /// Puts the dictionary in the place of the LAST site with that id; inserts it at the front
    /// when there is none or no id is given.
    void replaceWebsiteWithID(const QString& id, const QVariantMap& site);
    /// Removes the FIRST site with that id, and its passwords unless another site keeps the id.
    void deleteWebsiteWithID(const QString& id);
    void insertAtFront(const QVariantMap& site);
    void append(const QVariantMap& site);
    /// Replaces the order (sorting and moving in the sites list); sites must be the same set.
    void setSites(const QVariantList& sites);

    /// Stores the collection under "websites" (merged, see above) and writes the defaults file.
    Result<void> push();

    /// The lock under which the collection and the user defaults the settings forms mirror are
    /// written.
    QRecursiveMutex& lock() { return m_lock; }

    Defaults& defaults() { return m_defaults; }
    CredentialStore& credentials() { return m_credentials; }

    /// The lock file that serialises writers of "websites" across processes.
    QString lockFilePath() const;

Q_SIGNALS:
    /// The collection changed (an edit here, or a merge brought in another process's sites).
    void changed();

private:
    void markChanged(const QString& id);
    /// The stored collection as the defaults file holds it now; nothing when it cannot be read.
    std::optional<QVariantList> storedOnDisc() const;
    QVariantList merged(const QVariantList& onDisc) const;
    static QSet<QString> idsOf(const QVariantList& sites);

    Defaults& m_defaults;
    CredentialStore& m_credentials;
    QVariantList m_sites;
    bool m_loaded = false;
    /// Ids this process changed, added or deleted since the last load or push.
    QSet<QString> m_changedIds;
    QSet<QString> m_deletedIds;
    /// Ids the stored collection held at the last load or push.
    QSet<QString> m_storedIds;
    QRecursiveMutex m_lock;
};
