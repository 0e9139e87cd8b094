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
};

/// The JavaScript renderer that has taken over a record's page; the record tells it to stop when
/// the record is done with it.
class KstvUrlRenderer {
public:
    virtual ~KstvUrlRenderer();
    /// Stops loading the page of `record`; no callback of that page arrives afterwards.
    virtual void stopLoading(KstvUrl* record) = 0;
};
