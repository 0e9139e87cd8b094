/*
 * Keeps an engine profile and a cookie jar in step in both directions. `pushJarCookies` sends the
 * engine those jar cookies whose values it is not known to hold, and the engine's added and
 * removed signals carry changes back to the jar. `m_engineCookies` maps each cookie's key to the
 * value the engine has reported or been sent; together with comparisons against the jar, it stops
 * a change from echoing back and forth.
 */
#include "platform/web/RenderProfile.h"

#include "platform/CookieJar.h"
#include "platform/web/DownloadRefusal.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Name, domain and path identify a cookie, and the line breaks keep them from running together.
// The dot separates two cookies that may exist side by side: `sid` for the host `a.test` alone and
// `sid` for `.a.test` with its sub-domains get different keys.
QString cookieKey(const QString& name, const QString& domain, bool hostOnly, const QString& path)
{
    return name + QLatin1Char('\n') + (hostOnly ? QString() : QStringLiteral(".")) + domain + QLatin1Char('\n') + path;
}

QString cookieKey(const Cookie& cookie) { return cookieKey(cookie.name, cookie.domain, cookie.hostOnly, cookie.path); }

// The engine marks a cookie valid for sub-domains with a leading dot on its domain.
Cookie fromEngine(const QNetworkCookie& engineCookie)
{
    Cookie cookie;
    cookie.name = QString::fromUtf8(engineCookie.name());
    cookie.value = QString::fromUtf8(engineCookie.value());
    QString domain = engineCookie.domain().toLower();
    cookie.hostOnly = !domain.startsWith(QLatin1Char('.'));
    if (!cookie.hostOnly)
        domain.remove(0, 1);
    cookie.domain = domain;
    // An empty path is read as `/`, so it gives the same key as a cookie stored with `/`.
    cookie.path = engineCookie.path().isEmpty() ? QStringLiteral("/") : engineCookie.path();
    if (!engineCookie.isSessionCookie())
        cookie.expires = engineCookie.expirationDate();
    cookie.secure = engineCookie.isSecure();
    cookie.httpOnly = engineCookie.isHttpOnly();
    cookie.created = QDateTime::currentDateTimeUtc();
    return cookie;
}

QNetworkCookie toEngine(const Cookie& cookie)
{
    QNetworkCookie engineCookie(cookie.name.toUtf8(), cookie.value.toUtf8());
    // A host-only cookie carries no domain; the origin given with it names the host.
    if (!cookie.hostOnly)
        engineCookie.setDomain(QLatin1Char('.') + cookie.domain);
    engineCookie.setPath(cookie.path);
    if (!cookie.isSession())
        engineCookie.setExpirationDate(cookie.expires);
    engineCookie.setSecure(cookie.secure);
    engineCookie.setHttpOnly(cookie.httpOnly);
    return engineCookie;
}

// Names the host for a cookie that carries no domain. A secure cookie gets an `https` origin
// because Chromium does not accept one from plain `http`.
QUrl originOf(const Cookie& cookie)
{
    QUrl origin;
    origin.setScheme(cookie.secure ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(cookie.domain);
    origin.setPath(QStringLiteral("/"));
    return origin;
}

}

RenderProfile& RenderProfile::shared()
{
    // The application object owns the profile and deletes it; the guarded pointer then turns null,
    // where a plain one would dangle.
    static QPointer<RenderProfile> instance;
    if (!instance)
        instance = new RenderProfile(CookieJar::shared(), QCoreApplication::instance());
    return *instance;
}

RenderProfile::RenderProfile(CookieJar& jar, QObject* parent)
    : QObject(parent)
    , m_jar(jar)
    // A profile made without a storage name is off the record: nothing reaches the disk.
    , m_profile(new QWebEngineProfile(this))
{
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Otherwise a failed load would show the engine's own error page, and its HTML could be taken
    // as the document.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    DownloadRefusal::install(m_profile);

    QWebEngineCookieStore* store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &RenderProfile::cookieAddedByEngine);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &RenderProfile::cookieRemovedByEngine);
    // Runs after the connections are made, so the engine's signals for these first cookies reach
    // the handlers.
    pushJarCookies();
}

RenderProfile::~RenderProfile() = default;

void RenderProfile::setUserAgent(const QString& userAgent) { m_profile->setHttpUserAgent(userAgent); }

QString RenderProfile::userAgent() const { return m_profile->httpUserAgent(); }

void RenderProfile::pushJarCookies()
{
    QWebEngineCookieStore* store = m_profile->cookieStore();
    const QList<Cookie> cookies = m_jar.allCookies();
    for (const Cookie& cookie : cookies) {
        const QString key = cookieKey(cookie);
        const QByteArray value = cookie.value.toUtf8();
        auto known = m_engineCookies.constFind(key);
        if (known != m_engineCookies.constEnd() && *known == value)
            continue;
        // Noted at once so a second push before the engine's echo arrives sends nothing again.
        m_engineCookies.insert(key, value);
        // A cookie for sub-domains names its domain itself, so it needs no origin.
        store->setCookie(toEngine(cookie), cookie.hostOnly ? originOf(cookie) : QUrl());
    }
}

void RenderProfile::cookieAddedByEngine(const QNetworkCookie& engineCookie)
{
    const Cookie cookie = fromEngine(engineCookie);
    // Noted before the jar changes, so a push that follows does not send the engine its own cookie
    // back.
    m_engineCookies.insert(cookieKey(cookie), engineCookie.value());
    const QList<Cookie> jarCookies = m_jar.allCookies();
    for (const Cookie& held : jarCookies) {
        // A full match is the echo of a push, or nothing new; a changed value or expiry goes on to
        // the jar.
        if (cookieKey(held) == cookieKey(cookie) && held.value == cookie.value && held.expires == cookie.expires)
            return;
    }
    m_jar.insert(cookie);
}

void RenderProfile::cookieRemovedByEngine(const QNetworkCookie& engineCookie)
{
    const Cookie cookie = fromEngine(engineCookie);
    const QString key = cookieKey(cookie);
    auto known = m_engineCookies.find(key);
    // Say the jar replaced `sid=1` with `sid=2`: the map already holds 2 when the removal of 1 is
    // signalled, so the entry stays and the next push does not send 2 again. If the page itself
    // deletes `sid=2`, the values match and the cookie leaves both the map and the jar.
    if (known != m_engineCookies.end() && *known == engineCookie.value())
        m_engineCookies.erase(known);
    // The engine removes the old value when a cookie is overwritten; the jar may already hold the
    // new one (it was the jar that sent it), which must stay.
    const QList<Cookie> jarCookies = m_jar.allCookies();
    for (const Cookie& held : jarCookies) {
        if (cookieKey(held) == key && held.value == cookie.value) {
            // `held` belongs to the local list, so it stays valid while the jar drops its own
            // copy.
            m_jar.remove(held);
            return;
        }
    }
}

#include "moc_RenderProfile.cpp"
