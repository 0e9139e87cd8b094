#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class CookieJar;
class QNetworkCookie;
class QWebEngineProfile;

/// The one browser profile every renderer of the process shares: nothing kept on disk, no HTTP
/// cache, and its cookies kept in step with a `CookieJar` both ways, so a page rendered during a
/// scan sees the cookies the scan's own connections received and the other way round.
class RenderProfile final : public QObject {
    Q_OBJECT
public:
    /// The process's profile, bridged to `CookieJar::shared()`; made on first use (main thread,
    /// after the application object) and owned by the application object.
    static RenderProfile& shared();

    /// A separate profile bridged to `jar` (tests).
    explicit RenderProfile(CookieJar& jar, QObject* parent = nullptr);
    ~RenderProfile() override;

    QWebEngineProfile* profile() const { return m_profile; }
    CookieJar& cookieJar() const { return m_jar; }

    /// The user agent of pages whose render options name none.
    void setUserAgent(const QString& userAgent);
    QString userAgent() const;

    /// Copies into the engine every jar cookie it does not hold yet with the same value. Renderers
    /// call it before each load: the jar has no change signal of its own.
    void pushJarCookies();

private:
    void cookieAddedByEngine(const QNetworkCookie& cookie);
    void cookieRemovedByEngine(const QNetworkCookie& cookie);

    CookieJar& m_jar;
    QWebEngineProfile* m_profile = nullptr;
    /// What the engine's store holds, by name/domain/path, with its value: lets the bridge skip
    /// echoes of its own writes.
    QHash<QString, QByteArray> m_engineCookies;
};
