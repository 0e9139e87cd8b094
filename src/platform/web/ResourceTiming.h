#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

/// How one resource of a page loaded, as the page's own performance timeline recorded it
/// (W3C Resource Timing, https://www.w3.org/TR/resource-timing/). Times are milliseconds from
/// the moment the page's document began to load.
struct ResourceTiming {
    QUrl url;
    /// "navigation" for the document itself, else the element or API that asked for it
    /// ("script", "link", "img", "css", "xmlhttprequest", "fetch", "other"...).
    QString initiatorType;
    double startTime = 0;
    /// 0 when the server's answer had not started (or the engine may not tell: another origin
    /// without Timing-Allow-Origin).
    double responseStart = 0;
    double responseEnd = 0;
    /// Bytes on the wire, headers included; 0 for another origin that does not allow it.
    qint64 transferSize = 0;
    /// The body as sent (compressed, if it was).
    qint64 encodedBodySize = 0;
    /// The body after decoding.
    qint64 decodedBodySize = 0;
};
