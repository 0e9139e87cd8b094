#pragma once

#include "model/KstvUrlRules.h"

#include "platform/UrlRequest.h"
#include "sites/ScanSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class KstvFormFieldParser;
class KstvUrl;
class Url;

/// What a crawl request is built from: the scan's settings.
using RequestSettings = ScanSettings;

/// Turns one URL record into the request the crawl sends: the URL text, the method (HEAD, GET or
/// the login POST of the starting URL), every header and cookie handling.
///
/// Site credentials, custom headers and login posts only ever go to internal URLs.
class RequestBuilder {
public:
    /// Sent instead of the configured agent to hosts that refuse robots, and on retries.
    static const QString desktopBrowserUserAgent;
    /// Host fragments whose URLs always get the desktop browser agent.
    static const QStringList browserOnlyHosts;

    struct Built {
        UrlRequest request;
        /// The URL after the local-folder file name was added: the login page and the Referer of
        /// a login post.
        QString pageUrl;
        /// The request is the login POST.
        bool loginPost = false;
        /// The login POST wants the hidden fields of the login page before it can be sent.
        bool needsLoginPage = false;
        /// The request is a retry after a failure.
        bool retry = false;
    };

    /// Clears a stale status and redirect table before a new request; answers whether this is a
    /// retry after a failure (a bad status).
    static bool prepareRecord(KstvUrl& record, const ModelSettings& model);

    /// The request for `record` (already prepared). `loginPage` carries the hidden fields and the
    /// action of the login form when the security token is on; `rules` are the scan's (whether it
    /// started from a sitemap decides the method of the pages found in it).
    static Built build(const KstvUrl& record, const RequestSettings& settings, bool retry,
        const KstvFormFieldParser* loginPage = nullptr, const KstvUrlRules& rules = KstvUrlRules());

    /// The URL text requested for `record` before it becomes a URL.
    static QString requestUrlText(const KstvUrl& record, const RequestSettings& settings);
    /// The path extension of a URL text; with a query it runs on into the query.
    static QString pathExtension(const QString& url);
    /// "name" or "name:port" for the Host header; the port is left out when it is the scheme's
    /// default.
    static QString hostHeader(const QString& url);
    static QString hostHeader(const Url& url);
    /// `application/x-www-form-urlencoded` in UTF-8.
    static QByteArray formEncode(const QList<QPair<QString, QString>>& fields);
    /// The header fields as a listing, with the values of credentials, cookies and the custom
    /// headers hidden.
    static QString headersForDisplay(const UrlRequest& request, const RequestSettings& settings);
};
