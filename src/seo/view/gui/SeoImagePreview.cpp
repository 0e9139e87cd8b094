/*
 * Loads one image at a time off the main thread and scales it to fit the label. showImage numbers
 * the request and starts a detached thread that works on its own copies; the bytes return through
 * the main queue, where the window's existence and the number are checked before imageArrived
 * decodes them. A failed fetch travels as empty bytes, so it ends in the same branch as
 * undecodable data.
 */
#include "seo/view/gui/SeoImagePreview.h"

#include "platform/FetchSync.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <thread>

namespace {

// A preview needs no more than this; a larger body is not an image worth waiting for.
constexpr qint64 maxImageBytes = 20 * 1024 * 1024;

} // namespace

SeoImagePreview::SeoImagePreview(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("imagePreview"));
    setWindowTitle(tr("Image Preview"));
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imagePreviewImageView"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(200, 150);
    m_busy = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes the bar show activity without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_busy);
    layout->addWidget(m_image, 1);
    resize(420, 340);
}

void SeoImagePreview::showImage(const QString& url)
{
    m_url = url;
    m_image->clear();
    // Counted before the address is checked, so an empty address also cancels a load still under
    // way.
    const std::uint64_t request = ++m_requests;
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid()) {
        m_state = State::Empty;
        m_busy->hide();
        Q_EMIT loaded();
        return;
    }
    m_state = State::Loading;
    m_busy->show();
    FetchRequest fetch;
    fetch.url = QString::fromLatin1(address.toEncoded());
    fetch.followRedirects = FollowRedirects::Yes;
    fetch.maxBodyBytes = maxImageBytes;
    const QPointer<SeoImagePreview> guard(this);
    std::thread([guard, request, fetch] {
        const Result<FetchResponse> response = fetchSync(fetch);
        QByteArray bytes;
        // Integer division accepts 200 to 299. A truncated body is refused, as it could decode to
        // part of a picture.
        if (response && response.value().statusCode / 100 == 2 && !response.value().truncated)
            bytes = response.value().body;
        MainQueue::performLater([guard, request, bytes] {
            if (guard && guard->m_requests == request)
                guard->imageArrived(bytes);
        });
    }).detach();
}

void SeoImagePreview::imageArrived(const QByteArray& bytes)
{
    m_busy->hide();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        Log::line(1, QStringLiteral("could not load the image %1").arg(m_url));
        m_state = State::Failed;
        Q_EMIT loaded();
        return;
    }
    // Fits the picture in the label without distortion: 800 by 400 in a 400 by 300 label becomes
    // 400 by 200.
    m_image->setPixmap(QPixmap::fromImage(image).scaled(
        m_image->size().expandedTo(QSize(200, 150)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_state = State::Shown;
    Q_EMIT loaded();
}

#include "moc_SeoImagePreview.cpp"
