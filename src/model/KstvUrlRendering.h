#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class KstvUrl;

/// The request of a page as it was sent, kept so the JavaScript renderer can load the same page
/// with the same method, headers and body.
struct KstvRenderRequest {
    QString url;
    QByteArray method;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// The site's custom headers among `headers`: the renderer sends them to the page's own
    /// origin only, as a fetch drops them when a redirect leaves it.
    QList<QPair<QByteArray, QByteArray>> siteHeaders;
    /// The site trusts invalid certificates and the page is internal: certificate errors of the
    /// page's host are overlooked.
    bool trustInvalidCertificate = false;
    /// The scan handles cookies: the renderer starts from the cookies the scan holds.
    bool handleCookies = false;
};

/// The JavaScript renderer that has taken over a record's page; the record tells it to stop when
/// the record is done with it.
class KstvUrlRenderer {
public:
    virtual ~KstvUrlRenderer();
    /// Stops loading the page of `record`; no callback of that page arrives afterwards.
    virtual void stopLoading(KstvUrl* record) = 0;
};
