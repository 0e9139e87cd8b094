#include "views/NamedImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <memory>

// Outside any namespace: Q_INIT_RESOURCE declares a function of the global namespace.
static void initNamedImageResources() { Q_INIT_RESOURCE(images); }

namespace {

// The path-bar segment images are drawn in black on transparent and take the text colour.
const QStringList& templateNames()
{
    static const QStringList names { QStringLiteral("cogTemplate"), QStringLiteral("filter"),
        QStringLiteral("binoculars"), QStringLiteral("links"), QStringLiteral("sitemap"), QStringLiteral("target"),
        QStringLiteral("spelling"), QStringLiteral("padlock-open"), QStringLiteral("search"),
        QStringLiteral("refresh") };
    return names;
}

QString baseName(const QString& name) { return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name; }

// Renderers are parsed once per name; painting happens on the GUI thread only, but the lookup may
// be reached from a model on another thread, hence the lock.
std::shared_ptr<QSvgRenderer> rendererFor(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    static const bool initialised = (initNamedImageResources(), true);
    (void)initialised;

    const QString key = baseName(name);
    if (key.isEmpty() || key.contains(QLatin1Char('/')))
        return nullptr;
    QMutexLocker lock(&mutex);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    std::shared_ptr<QSvgRenderer> renderer;
    const QString path = QStringLiteral(":/named/%1.svg").arg(key);
    if (QFile::exists(path)) {
        renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid())
            renderer.reset();
    }
    cache.insert(key, renderer);
    return renderer;
}

QPixmap render(QSvgRenderer& renderer, const QSize& size, const QColor* tint)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the drawing's proportions inside a size that is not square.
    QSizeF drawn = renderer.defaultSize();
    drawn.scale(size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    renderer.render(&painter, target);
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

// Draws the SVG at whatever size the widget asks, so icons stay sharp on any screen; template
// images are tinted at paint time so they follow a palette change.
class SvgIconEngine final : public QIconEngine {
public:
    SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer, bool isTemplate)
        : m_renderer(std::move(renderer))
        , m_template(isTemplate)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QColor colour;
        const QColor* tint = nullptr;
        if (m_template) {
            colour = QGuiApplication::palette().color(
                mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
            tint = &colour;
        }
        QPixmap image = render(*m_renderer, size, tint);
        if (mode == QIcon::Disabled && !m_template) {
            QImage faded = image.toImage();
            QPainter painter(&faded);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(faded.rect(), QColor(0, 0, 0, 110));
            painter.end();
            image = QPixmap::fromImage(faded);
        }
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SvgIconEngine(m_renderer, m_template); }
    QString key() const override { return QStringLiteral("TarvelinNamedSvg"); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
    bool m_template;
};

}

namespace NamedImages {

QIcon icon(const QString& name)
{
    std::shared_ptr<QSvgRenderer> renderer = rendererFor(name);
    if (!renderer)
        return {};
    return QIcon(new SvgIconEngine(std::move(renderer), isTemplate(name)));
}

QPixmap pixmap(const QString& name, const QSize& size)
{
    const std::shared_ptr<QSvgRenderer> renderer = rendererFor(name);
    if (!renderer)
        return {};
    return render(*renderer, size, nullptr);
}

bool isTemplate(const QString& name) { return templateNames().contains(baseName(name)); }

}
