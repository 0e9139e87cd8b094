/*
 * Draws web pages to PNG files through a view that is laid out but never appears on screen.
 * `capture` records the target and starts the load, the end of a load starts `m_drawTimer`, and
 * `draw` grabs the view, scales it and writes the file. `m_capturing` stays set after a drawing,
 * so later loads of the same page are drawn too, until `stop` clears it.
 */
#include "platform/webview/PageThumbnailer.h"

#include "platform/web/PageRenderer.h"
#include "platform/web/RenderProfile.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QWebEngineView>

PageThumbnailer::PageThumbnailer(QObject* parent)
    : PageThumbnailer(RenderProfile::shared(), parent)
{
}

PageThumbnailer::PageThumbnailer(RenderProfile& profile, QObject* parent)
    : QObject(parent)
    , m_renderer(new PageRenderer(profile, this))
    , m_view(std::make_unique<QWebEngineView>())
{
    RenderOptions options = RenderOptions::loadEverything();
    // The picture is taken after each load; the renderer's own hand-over only ends its timers.
    options.settleTime = std::chrono::minutes(10);
    options.timeout = std::chrono::minutes(10);
    m_renderer->setOptions(options);

    m_view->setPage(m_renderer->page());
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(1024, 700);
    // A shown widget gets laid out and painted; the attribute set above keeps its window off the
    // screen.
    m_view->show();

    m_drawTimer.setSingleShot(true);
    connect(&m_drawTimer, &QTimer::timeout, this, &PageThumbnailer::draw);
    connect(m_renderer->page(), &QWebEnginePage::loadFinished, this, [this](bool) {
        // Starting a running timer restarts it, so two loads ending within the delay give one
        // picture, of the later one. A failed load is drawn as well, as the flag is not looked at.
        if (m_capturing)
            m_drawTimer.start(m_drawingDelay);
    });
}

PageThumbnailer::~PageThumbnailer()
{
    m_drawTimer.stop();
    // The view lets go of the page before the renderer that owns it goes.
    m_view.reset();
}

void PageThumbnailer::setViewSize(const QSize& size) { m_view->resize(size); }

void PageThumbnailer::setUserAgent(const QString& userAgent)
{
    // Starts from the renderer's present options so that the long times and the loading of
    // everything survive.
    RenderOptions options = m_renderer->options();
    options.userAgent = userAgent;
    m_renderer->setOptions(options);
}

void PageThumbnailer::capture(const QUrl& url, const QString& filePath, const QSize& size)
{
    m_filePath = filePath;
    m_size = size;
    m_capturing = true;
    // A drawing still due from the previous page would otherwise be written to the new path.
    m_drawTimer.stop();
    m_renderer->render(url);
}

void PageThumbnailer::stop()
{
    m_capturing = false;
    m_drawTimer.stop();
    m_renderer->stop();
}

QImage PageThumbnailer::drawing(const QSize& size) const
{
    const QPixmap pixmap = m_view->grab();
    if (pixmap.isNull())
        return {};
    // The proportions are not kept: 1024 x 700 drawn at 392 x 256 shrinks to about 38% across and
    // 37% down.
    return pixmap.toImage()
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

void PageThumbnailer::draw()
{
    if (!m_capturing)
        return;
    const QImage picture = drawing(m_size);
    if (picture.isNull()) {
        Q_EMIT thumbnailFailed(m_filePath, QStringLiteral("the page could not be drawn"));
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QSaveFile file(m_filePath);
    // The target is replaced by `commit` alone, so a failed open or a short write leaves an
    // earlier picture as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        Q_EMIT thumbnailFailed(m_filePath, file.errorString());
        return;
    }
    Q_EMIT thumbnailWritten(m_filePath);
}

#include "moc_PageThumbnailer.cpp"
