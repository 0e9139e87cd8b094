#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;

/// The image preview of the SEO pane: one image, loaded on a worker thread through the HTTP layer
/// while the window shows its busy state, so the window never waits for the network.
class SeoImagePreview final : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Shown, Failed };

    explicit SeoImagePreview(QWidget* parent = nullptr);

    /// Shows the image at `url`; an empty address shows no image.
    void showImage(const QString& url);
    State state() const { return m_state; }
    QString url() const { return m_url; }
    QLabel* imageLabel() const { return m_image; }

Q_SIGNALS:
    /// The image arrived, or could not be loaded.
    void loaded();

private:
    void imageArrived(const QByteArray& bytes);

    QLabel* m_image = nullptr;
    QProgressBar* m_busy = nullptr;
    State m_state = State::Empty;
    QString m_url;
    // Bumped by every request, so an image that arrives after a newer request is dropped.
    std::uint64_t m_requests = 0;
};
