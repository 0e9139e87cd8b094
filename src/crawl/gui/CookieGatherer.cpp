/*
 * Opens a site's starting URL in an embedded browser window, so that the user can collect cookies
 * there in the render profile the window was given. A load begins in initWithURL, which hands the
 * jar's cookies to the browser before it asks for the page. When the load ends, pageLoaded counts
 * the jar's cookies for the address reached, puts the result in the status line and emits
 * loadFinished.
 */
#include "crawl/gui/CookieGatherer.h"

#include "crawl/StartingUrl.h"
#include "platform/CookieJar.h"
#include "platform/Localiser.h"
#include "platform/web/RenderProfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

CookieGatherer::CookieGatherer(QWidget* parent)
    : CookieGatherer(RenderProfile::shared(), parent)
{
}

CookieGatherer::CookieGatherer(RenderProfile& profile, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_profile(profile)
{
    setWindowTitle(localised(QStringLiteral("Cookies")));
    resize(1000, 760);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        localised(QStringLiteral("Accept the site's cookie notice or log in below; the scan then sends the cookies the "
                                 "site set when cookie handling is on.")),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_view = new QWebEngineView(this);
    // The page is a child of the view, so deleting the view in the destructor deletes the page
    // with it.
    m_page = new QWebEnginePage(m_profile.profile(), m_view);
    m_view->setPage(m_page);
    layout->addWidget(m_view, 1);

    auto* bar = new QHBoxLayout;
    m_status = new QLabel(this);
    bar->addWidget(m_status, 1);
    auto* reload = new QPushButton(localised(QStringLiteral("Reload")), this);
    auto* done = new QPushButton(localised(QStringLiteral("Done")), this);
    bar->addWidget(reload);
    bar->addWidget(done);
    layout->addLayout(bar);

    connect(reload, &QPushButton::clicked, this, [this] {
        if (m_page)
            m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    });
    // Unless WA_DeleteOnClose is set on the window, closing only hides it and the page stays
    // loaded.
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    connect(m_page, &QWebEnginePage::loadFinished, this, &CookieGatherer::pageLoaded);
}

CookieGatherer::~CookieGatherer()
{
    // The page goes before the profile it uses, which may outlive this window or not.
    delete m_view.data();
}

QUrl CookieGatherer::urlForText(const QString& text)
{
    const std::optional<Url> url = StartingUrl::parse(StartingUrl::normalise(text.trimmed()));
    if (!url)
        return {};
    return QUrl(url->absoluteString());
}

CookieGatherer& CookieGatherer::initWithURL(const QString& text)
{
    if (text.trimmed().isEmpty() || !m_page)
        return *this;
    const QUrl url = urlForText(text);
    // m_requested is left alone on this path, so requestedUrl() still names the last URL loaded,
    // and a page opened earlier stays in the view.
    if (!url.isValid()) {
        m_status->setText(localised(QStringLiteral("This starting URL cannot be opened.")));
        show();
        return *this;
    }
    m_requested = url;
    // The view starts from the jar's cookies, and images stay off: only the cookies matter here.
    m_profile.pushJarCookies();
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    // A request object is used because load() with a bare URL could not carry the header, which
    // asks caches for a fresh answer.
    QWebEngineHttpRequest request(url);
    request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
    m_page->load(request);
    m_status->setText(localised(QStringLiteral("Loading %1")).arg(url.toDisplayString()));

    show();
    raise();
    activateWindow();
    return *this;
}

void CookieGatherer::pageLoaded(bool ok)
{
    const QUrl shown = m_page ? m_page->url() : m_requested;
    const int count = int(m_profile.cookieJar().cookiesFor(shown).size());
    m_status->setText(ok ? localised(QStringLiteral("%1 cookies kept for this site")).arg(count)
                         : localised(QStringLiteral("The page did not load")));
    // Emitted for a failed load too; the count can then still be above zero, as it comes from the
    // jar and not from this load.
    Q_EMIT loadFinished(ok, count);
}

#include "moc_CookieGatherer.cpp"
