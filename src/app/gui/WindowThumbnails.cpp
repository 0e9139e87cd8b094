/*
 * Fetches a picture of each site's starting page into a file in one folder and reports when it is
 * written. request() keeps at most one getter per site id in m_getters, which owns it while it
 * loads. thumbnailWritten() tells the callback at once but releases the getter later, from the
 * event loop.
 */
#include "app/gui/WindowThumbnails.h"

#include "crawl/web/SiteThumbnailGetter.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

WindowThumbnails::WindowThumbnails(QString folder, std::function<void(const QString&)> written, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_written(std::move(written))
{
}

WindowThumbnails::~WindowThumbnails()
{
    // Loading is stopped while the getters and this object are still whole; the map frees them
    // afterwards.
    for (auto& [id, getter] : m_getters)
        getter->stopLoading();
}

QString WindowThumbnails::pathFor(const QVariantMap& site) const
{
    const QString url = site.value(QStringLiteral("startingUrl")).toString().trimmed();
    if (url.isEmpty())
        return {};
    // The file name derives from the address, not the id, so an edited address can lead to a
    // different path.
    return QDir(m_folder).filePath(KstvConfigManager::filenameFromURL(url) + QStringLiteral(".tiff"));
}

void WindowThumbnails::request(const QVariantMap& site, bool force)
{
    const QString id = site.value(QStringLiteral("id")).toString();
    const QString path = pathFor(site);
    if (id.isEmpty() || path.isEmpty()
        || SiteThumbnailGetter::urlFor(site.value(QStringLiteral("startingUrl")).toString()).isEmpty())
        return;
    // An existing file is enough unless force is set. Force does not restart a getter already
    // loading to the same path.
    if (!force && QFileInfo::exists(path))
        return;
    auto found = m_getters.find(id);
    if (found != m_getters.end()) {
        // The same picture already on its way is not drawn twice; an edited address starts again.
        if (found->second->location() == path)
            return;
        found->second->stopLoading();
        // The old entry has to go first, since emplace() below does not replace an existing key.
        m_getters.erase(found);
    }
    auto getter
        = std::make_unique<SiteThumbnailGetter>(site.value(QStringLiteral("startingUrl")).toString(), path, this);
    getter->setIdentifier(id);
    getter->getImage();
    m_getters.emplace(id, std::move(getter));
}

void WindowThumbnails::thumbnailWritten(const QString& identifier, const QString& path)
{
    Log::line(2, QStringLiteral("thumbnail written: %1").arg(path));
    // The getter is inside its own call now: it goes on a later pass of the event loop.
    QTimer::singleShot(0, this, [this, identifier, path] {
        // Looked up again because the entry may have changed by this pass: if a new request has
        // put in a getter for another path, the comparison leaves it running. The id and path are
        // captured by value to outlast the call.
        auto found = m_getters.find(identifier);
        if (found != m_getters.end() && found->second->location() == path) {
            found->second->stopLoading();
            m_getters.erase(found);
        }
    });
    if (m_written)
        m_written(identifier);
}

#include "moc_WindowThumbnails.cpp"
