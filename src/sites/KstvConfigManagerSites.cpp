// The collection role of the site manager: this window's file list, the current site and its
// accessors.

#include "sites/KstvConfigManager.h"

#include "platform/AppPaths.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesCollection.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

// The row counts within m_fileList, which may be filtered, not within the collection, and -1
// stands for no selection. The result is a copy, so changing it alters neither the list nor the
// collection.
std::optional<QVariantMap> KstvConfigManager::currentSelectedWebsite() const
{
    if (m_expandedRow < 0 || m_expandedRow >= m_fileList.size())
        return std::nullopt;
    return m_fileList.at(m_expandedRow).toMap();
}

std::optional<QVariantMap> KstvConfigManager::websiteWithID(const QString& id) const
{
    return m_collection->websiteWithID(id);
}

bool KstvConfigManager::replaceDefaultsWebsiteWithIDWithThisVersion(const QString& id, const QVariantMap& site)
{
    m_collection->replaceWebsiteWithID(id, site);
    return true;
}

void KstvConfigManager::deleteDefaultWebsiteWithID(const QString& id) { m_collection->deleteWebsiteWithID(id); }

// Changes one key of a site by copying its dictionary, replacing it in the collection and
// refilling the file list. It searches the whole collection, so a site that the filter hides can
// be changed too. An unknown id changes nothing.
void KstvConfigManager::setObjectForKeyForWebsiteWithID(const QVariant& value, const QString& key, const QString& id)
{
    std::optional<QVariantMap> site;
    for (const QVariant& entry : m_collection->sites()) {
        // Without a selected site the setters pass an empty id. The check keeps that from matching
        // an entry whose own id is empty.
        if (!id.isEmpty() && KstvSiteSettings::idOf(entry.toMap()) == id)
            site = entry.toMap();
    }
    if (!site)
        return;
    site->insert(key, value);
    m_collection->replaceWebsiteWithID(id, *site);
    // The list holds copies of the sites, so the accessors would return the old value without
    // this.
    populateFileList();
}

void KstvConfigManager::pushCollectionBackToDefaults() { (void)m_collection->push(); }

// The filter gets the collection's sites and returns the rows to show, in their order. An empty
// function shows the whole collection.
void KstvConfigManager::setFileListFilter(std::function<QVariantList(const QVariantList&)> filter)
{
    m_fileListFilter = std::move(filter);
    populateFileList();
}

void KstvConfigManager::populateFileList()
{
    // The id must be read before the list is replaced, since m_expandedRow is an index into the
    // old list.
    const QString currentId = getIDForCurrentSite();
    m_fileList = m_fileListFilter ? m_fileListFilter(m_collection->sites()) : m_collection->sites();
    // The row stays at -1 if the new list no longer holds the site. Unlike selectRow, this method
    // neither refills the form nor emits siteDidSwitchTo.
    m_expandedRow = -1;
    if (currentId.isEmpty())
        return;
    for (int row = 0; row < m_fileList.size(); ++row) {
        if (KstvSiteSettings::idOf(m_fileList.at(row).toMap()) == currentId) {
            m_expandedRow = row;
            return;
        }
    }
}

// A row outside the list clears the selection and is announced with an empty id.
void KstvConfigManager::selectRow(int row)
{
    if (row < 0 || row >= m_fileList.size()) {
        m_expandedRow = -1;
        Q_EMIT siteDidSwitchTo(QString());
        return;
    }
    // The row and the form are set before the signal goes out, so a receiver that calls the
    // accessors already gets the new site.
    m_expandedRow = row;
    const QVariantMap site = m_fileList.at(row).toMap();
    implementSettingsFromDictionary(site);
    Q_EMIT siteDidSwitchTo(KstvSiteSettings::idOf(site));
}

// Searches the shown rows only. A site that the filter hides gives false, and the present
// selection stays.
bool KstvConfigManager::selectSiteWithID(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (int row = 0; row < m_fileList.size(); ++row) {
        if (KstvSiteSettings::idOf(m_fileList.at(row).toMap()) == id) {
            selectRow(row);
            m_ui->showSite(id);
            return true;
        }
    }
    return false;
}

QString KstvConfigManager::getIDForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    return site ? site->value(QStringLiteral("id")).toString() : QString();
}

QString KstvConfigManager::getNameForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    return site ? site->value(QStringLiteral("name")).toString() : QString();
}

// With no site selected the id is empty, and the call then changes nothing.
void KstvConfigManager::setNameForCurrentSite(const QString& name)
{
    setObjectForKeyForWebsiteWithID(name, QStringLiteral("name"), getIDForCurrentSite());
}

QString KstvConfigManager::getStartingUrlForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    return site ? site->value(QStringLiteral("startingUrl")).toString() : QString();
}

void KstvConfigManager::setStartingUrlForCurrentSite(const QString& url)
{
    setObjectForKeyForWebsiteWithID(url, QStringLiteral("startingUrl"), getIDForCurrentSite());
}

QString KstvConfigManager::getStatusForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    return site ? site->value(QStringLiteral("status")).toString() : QString();
}

QString KstvConfigManager::getDateStampAndStatusForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    if (!site)
        return {};
    const QDateTime date = site->value(QStringLiteral("dateStamp")).toDateTime();
    const QString status = site->value(QStringLiteral("status")).toString();
    // Nothing is shown only if both parts are missing; one of them is enough to produce the line.
    if (!date.isValid() && status.isEmpty())
        return {};
    // Qt has no medium date style; the short one keeps the locale's order of day, month and year.
    const QLocale locale;
    const QString formatted = date.isValid() ? locale.toString(date.toLocalTime().date(), QLocale::ShortFormat)
            + QLatin1Char(' ') + locale.toString(date.toLocalTime().time(), QLocale::ShortFormat)
                                             : QString();
    // The arg call with several strings fills all places in one pass, so a "%1" inside the status
    // is not taken for a place to fill.
    return QStringLiteral("%1 %2, %3").arg(localised(QStringLiteral("Last checked")), formatted, status);
}

void KstvConfigManager::setStatusAndDateStampForCurrentSite(const QString& status)
{
    // A set m_scannedSiteId takes precedence over the selected row, so the status reaches that
    // site even if another one is selected meanwhile. If the id is no longer in the collection,
    // nothing is written.
    const std::optional<QVariantMap> current
        = m_scannedSiteId.isEmpty() ? currentSelectedWebsite() : m_collection->websiteWithID(m_scannedSiteId);
    if (!current)
        return;
    QVariantMap site = *current;
    site.insert(QStringLiteral("status"), status);
    // Whole seconds: the date survives a settings file and the property list unchanged.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    site.insert(QStringLiteral("dateStamp"), now);
    replaceDefaultsWebsiteWithIDWithThisVersion(KstvSiteSettings::idOf(site), site);
    // The list is refilled so that the status accessors return the new values. The push comes
    // after the replacement so that it includes them.
    populateFileList();
    pushCollectionBackToDefaults();
}

// Images count as checked when no site is selected or when the site has no such key; only a stored
// value can turn them off.
bool KstvConfigManager::getImagesOnForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    if (!site || !site->contains(QStringLiteral("checkImages")))
        return true;
    return site->value(QStringLiteral("checkImages")).toBool();
}

// Reads the form and not the site's dictionary, so the answer follows the check box as it stands
// now.
bool KstvConfigManager::getCountKeywordsForCurrentSite() const { return m_form->isOn(QStringLiteral("countKeywords")); }

QString KstvConfigManager::getArchiveDirectoryForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    return site ? site->value(QStringLiteral("archiveDirectory")).toString() : QString();
}

void KstvConfigManager::setArchiveDirectory(const QString& folder)
{
    // An empty folder is ignored, so this method cannot be used to clear a stored directory.
    if (folder.isEmpty() || !currentSelectedWebsite())
        return;
    setObjectForKeyForWebsiteWithID(folder, QStringLiteral("archiveDirectory"), getIDForCurrentSite());
}

// The file name is derived from the starting URL alone, so sites whose URLs give the same name
// share one thumbnail. The disc is checked on each call, so a file that appears later is found
// without any reset.
KstvConfigManager::Thumbnail KstvConfigManager::getThumbForFile(const QVariantMap& site) const
{
    const QString file = QDir(AppPaths::subfolder(AppPaths::Subfolder::Thumbs))
                             .filePath(filenameFromURL(site.value(QStringLiteral("startingUrl")).toString())
                                 + QStringLiteral(".tiff"));
    if (QFileInfo::exists(file))
        return { file, {}, {} };
    return { {}, QStringLiteral("defaultWebIcon"), QSize(192, 128) };
}

std::optional<KstvConfigManager::Thumbnail> KstvConfigManager::getThumbForCurrentSite() const
{
    const std::optional<QVariantMap> site = currentSelectedWebsite();
    if (!site)
        return std::nullopt;
    // A thumbnail from a file has no size set anyway, so clearing it makes a difference only for
    // the default icon. An empty QSize is invalid, with a width and height of -1.
    Thumbnail thumbnail = getThumbForFile(*site);
    // The current site's default image keeps its own size.
    thumbnail.size = QSize();
    return thumbnail;
}
