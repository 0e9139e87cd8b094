#pragma once

#include "crawl/web/ThumbnailOwner.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

class SiteThumbnailGetter;

/// The thumbnails of a window's sites: one getter per site while its picture is drawn, a new
/// picture only when none exists yet or one is asked for, and the window told when it is written.
class WindowThumbnails final : public QObject, public ThumbnailOwner {
    Q_OBJECT
public:
    /// `folder` holds the pictures; `written` is told the site id of each picture written.
    WindowThumbnails(QString folder, std::function<void(const QString& siteId)> written, QObject* parent = nullptr);
    ~WindowThumbnails() override;

    /// The picture file of a site (it may not exist yet); "" for a site without a starting URL.
    QString pathFor(const QVariantMap& site) const;
    /// Draws the site's picture unless it exists and `force` is off, or is being drawn already.
    void request(const QVariantMap& site, bool force);
    int drawing() const { return int(m_getters.size()); }

    void thumbnailWritten(const QString& identifier, const QString& path) override;

private:
    QString m_folder;
    std::function<void(const QString&)> m_written;
    std::map<QString, std::unique_ptr<SiteThumbnailGetter>> m_getters;
};
