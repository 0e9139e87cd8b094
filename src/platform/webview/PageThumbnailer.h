#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

class PageRenderer;
class QWebEngineView;
class RenderProfile;

/// Loads a page, images and all, in a view that is never shown, and after each main-frame load
/// draws it to a small PNG file. A page that loads another page by script writes the file again.
/// Main thread only; needs a QApplication.
class PageThumbnailer final : public QObject {
    Q_OBJECT
public:
    /// On the process's shared profile.
    explicit PageThumbnailer(QObject* parent = nullptr);
    explicit PageThumbnailer(RenderProfile& profile, QObject* parent = nullptr);
    ~PageThumbnailer() override;

    /// The size the page is laid out at; the picture is this view scaled down.
    void setViewSize(const QSize& size);
    /// Time left for drawing after the main frame has loaded.
    void setDrawingDelay(std::chrono::milliseconds delay) { m_drawingDelay = delay; }
    void setUserAgent(const QString& userAgent);

    /// Loads `url` and writes its picture, `size` pixels, to `filePath` (atomically).
    void capture(const QUrl& url, const QString& filePath, const QSize& size = QSize(392, 256));
    /// Stops loading; no picture is written until the next `capture`.
    void stop();

    /// The view's current drawing scaled to `size`; null when the view cannot be drawn.
    QImage drawing(const QSize& size) const;

Q_SIGNALS:
    void thumbnailWritten(const QString& filePath);
    void thumbnailFailed(const QString& filePath, const QString& message);

private:
    void draw();

    PageRenderer* m_renderer = nullptr;
    std::unique_ptr<QWebEngineView> m_view;
    QString m_filePath;
    QSize m_size;
    bool m_capturing = false;
    std::chrono::milliseconds m_drawingDelay { 500 };
    QTimer m_drawTimer;
};
