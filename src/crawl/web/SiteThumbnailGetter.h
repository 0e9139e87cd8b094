#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

class PageThumbnailer;
class RenderProfile;
class ThumbnailOwner;

/// Loads a site's starting page, images and all, in a view that is never shown, and after each
/// main-frame load writes a 392 x 256 TIFF picture of it (atomically) and tells its owner. A page
/// that never finishes loading writes nothing. Main thread only; needs a QApplication.
class SiteThumbnailGetter final : public QObject {
    Q_OBJECT
public:
    /// The picture's size.
    static constexpr QSize imageSize { 392, 256 };
    /// The size the page is laid out at before it is scaled down.
    static constexpr QSize viewSize { 1024, 700 };

    /// For the starting URL or local path `urlOrPath` (made a URL as the cookie window makes it),
    /// writing to `saveTo`. `owner` must outlive the getter, or be null.
    SiteThumbnailGetter(
        const QString& urlOrPath, const QString& saveTo, ThumbnailOwner* owner, QObject* parent = nullptr);
    /// The same on `profile` instead of the process's shared one.
    SiteThumbnailGetter(const QString& urlOrPath, const QString& saveTo, ThumbnailOwner* owner, RenderProfile& profile,
        QObject* parent = nullptr);
    ~SiteThumbnailGetter() override;

    /// Starts loading the page; a getter already loading starts again.
    void getImage();
    /// Stops loading; nothing more is written or told.
    void stopLoading();

    /// Set by the caller: the site id, by which the owner finds the site.
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    /// The URL loaded; empty when the text gave none.
    QUrl url() const { return m_url; }
    QString location() const { return m_location; }
    /// Time left for drawing after the main frame has loaded (half a second by default).
    void setDrawingDelay(std::chrono::milliseconds delay);

    /// The URL a starting URL or local path names, or an empty one.
    static QUrl urlFor(const QString& urlOrPath);

private:
    void drawn(const QString& pngPath);

    RenderProfile* m_profile;
    QUrl m_url;
    QString m_location;
    ThumbnailOwner* m_owner;
    QString m_identifier;
    std::chrono::milliseconds m_drawingDelay { 500 };
    /// Made on first use: a view is costly, and a getter is often made long before it loads.
    std::unique_ptr<PageThumbnailer> m_thumbnailer;
    /// The thumbnailer draws PNG; its picture is turned into TIFF from here.
    QTemporaryDir m_scratch;
};
