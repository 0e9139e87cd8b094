/*
 * Turns a site's starting page into a TIFF file. getImage has a PageThumbnailer draw the page as a
 * PNG in a temporary directory; its signal leads to drawn, which converts the picture, replaces
 * the target file and then tells the owner. Failures are logged and the owner is not called. The
 * thumbnailer is made on the first capture and reused after that.
 */
#include "crawl/web/SiteThumbnailGetter.h"

#include "crawl/StartingUrl.h"
#include "crawl/web/ThumbnailOwner.h"
#include "platform/Log.h"
#include "platform/web/RenderProfile.h"
#include "platform/webview/PageThumbnailer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

SiteThumbnailGetter::SiteThumbnailGetter(
    const QString& urlOrPath, const QString& saveTo, ThumbnailOwner* owner, QObject* parent)
    : SiteThumbnailGetter(urlOrPath, saveTo, owner, RenderProfile::shared(), parent)
{
}

SiteThumbnailGetter::SiteThumbnailGetter(
    const QString& urlOrPath, const QString& saveTo, ThumbnailOwner* owner, RenderProfile& profile, QObject* parent)
    : QObject(parent)
    , m_profile(&profile)
    , m_url(urlFor(urlOrPath))
    , m_location(saveTo)
    , m_owner(owner)
{
}

SiteThumbnailGetter::~SiteThumbnailGetter() = default;

QUrl SiteThumbnailGetter::urlFor(const QString& urlOrPath)
{
    const QString text = urlOrPath.trimmed();
    // Blank text ends here as an empty URL, which getImage later turns down.
    if (text.isEmpty())
        return {};
    const std::optional<Url> url = StartingUrl::parse(StartingUrl::normalise(text));
    return url ? QUrl(url->absoluteString()) : QUrl();
}

void SiteThumbnailGetter::setDrawingDelay(std::chrono::milliseconds delay)
{
    // The delay is kept for a thumbnailer not made yet and passed on to one that exists, so it may
    // be set before or after getImage.
    m_drawingDelay = delay;
    if (m_thumbnailer)
        m_thumbnailer->setDrawingDelay(delay);
}

void SiteThumbnailGetter::getImage()
{
    // The scratch directory is invalid when it could not be created, and the PNG would then have
    // no place to go.
    if (!m_url.isValid() || m_location.isEmpty() || !m_scratch.isValid()) {
        Log::line(
            1, QStringLiteral("no thumbnail for '%1': nothing to load or nowhere to write").arg(m_url.toString()));
        return;
    }
    // The signals are connected only when the thumbnailer is made; connecting on each call would
    // run drawn several times for one picture.
    if (!m_thumbnailer) {
        m_thumbnailer = std::make_unique<PageThumbnailer>(*m_profile);
        m_thumbnailer->setViewSize(viewSize);
        m_thumbnailer->setDrawingDelay(m_drawingDelay);
        connect(m_thumbnailer.get(), &PageThumbnailer::thumbnailWritten, this, &SiteThumbnailGetter::drawn);
        connect(m_thumbnailer.get(), &PageThumbnailer::thumbnailFailed, this,
            [this](const QString&, const QString& message) {
                Log::line(1, QStringLiteral("thumbnail of %1 not drawn: %2").arg(m_url.toString(), message));
            });
    }
    // The scratch name is fixed, so a later drawing takes the place of the earlier one.
    m_thumbnailer->capture(m_url, m_scratch.filePath(QStringLiteral("drawing.png")), imageSize);
}

void SiteThumbnailGetter::stopLoading()
{
    if (m_thumbnailer)
        m_thumbnailer->stop();
}

void SiteThumbnailGetter::drawn(const QString& pngPath)
{
    const QImage picture(pngPath);
    QByteArray tiff;
    // Encoding into memory first means that a failed conversion, such as when Qt has no TIFF
    // plugin, leaves an existing thumbnail untouched.
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (picture.isNull() || !writer.write(picture)) {
        Log::line(1, QStringLiteral("thumbnail of %1 not written: %2").arg(m_url.toString(), writer.errorString()));
        return;
    }
    QDir().mkpath(QFileInfo(m_location).absolutePath());
    QSaveFile file(m_location);
    // QSaveFile writes to a temporary file and puts it in place only on commit. A short write
    // skips the commit, so the old picture stays whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(tiff) != tiff.size() || !file.commit()) {
        Log::line(1, QStringLiteral("thumbnail %1 not written: %2").arg(m_location, file.errorString()));
        return;
    }
    // The owner is called last, when the new file is in place and can be read. The identifier is
    // read now, so it may be set after getImage.
    if (m_owner)
        m_owner->thumbnailWritten(m_identifier, m_location);
}

#include "moc_SiteThumbnailGetter.cpp"
