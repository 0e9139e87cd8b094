#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/// The answer to one request: an HTTP response, or the description of a local file read.
class UrlResponse {
public:
    using Field = QPair<QString, QString>;

    /// An HTTP response built from the header lines as received (status line excluded).
    /// MIME type, charset and expected length are taken from the headers.
    static UrlResponse http(const QString& url, int statusCode, const QList<QPair<QByteArray, QByteArray>>& rawHeaders);
    /// The same from headers packed by `appendHeader`: one allocation for them all, where a
    /// list takes two per header.
    static UrlResponse http(const QString& url, int statusCode, QByteArray packedHeaders);
    /// Packs one header (name and value, as given) for the second `http`.
    static void appendHeader(QByteArray& packed, QByteArrayView name, QByteArrayView value);
    /// Continues the value of the last header packed with a folded line: a space, then the text.
    static void continueLastHeader(QByteArray& packed, QByteArrayView continuation);
    /// The response for a local file: no status code, no header fields.
    static UrlResponse file(const QString& url, const QString& mimeType, qint64 length);

    /// The URL this response answers (the last hop's URL).
    const QString& url() const { return m_url; }
    /// False for a local file.
    bool isHttp() const { return m_isHttp; }
    /// 0 for a local file.
    int statusCode() const { return m_statusCode; }
    /// Our fixed English phrase for the status code.
    QString reasonPhrase() const;

    /// One field per header name, in order of first appearance, repeated headers joined by ", ";
    /// names spelled as first received. Empty for a local file.
    const QList<Field>& headerFields() const;
    /// Whether there is any header, without making the lists.
    bool hasHeaderFields() const { return !m_packedHeaders.isEmpty(); }
    /// The field of that name, any case; empty when absent.
    QString valueForHeader(const QString& name) const;
    bool hasHeader(const QString& name) const;
    /// Every header line as received, for traces.
    const QList<QPair<QByteArray, QByteArray>>& rawHeaders() const;
    /// The values of every header line of that name (ASCII, any case), as received.
    QList<QByteArray> rawHeaderValues(QByteArrayView name) const;

    /// The media type of "Content-Type" in lower case without parameters; for a file, the type its
    /// extension names. Empty when unknown.
    const QString& mimeType() const { return m_mimeType; }
    /// The "charset" parameter of "Content-Type" as sent; empty when none.
    const QString& textEncodingName() const { return m_textEncodingName; }
    /// The declared "Content-Length" (the size on the wire), the size of a file, or -1.
    qint64 expectedContentLength() const { return m_expectedContentLength; }

private:
    template <typename Visit> void forEachHeader(Visit&& visit) const;
    void makeLists() const;

    QString m_url;
    bool m_isHttp = false;
    int m_statusCode = 0;
    // Each header's name and value, packed by appendHeader. Most responses are read for a few headers
    // by name and dropped: the lists below are made only when asked for.
    QByteArray m_packedHeaders;
    mutable bool m_listsMade = false;
    mutable QList<Field> m_fields;
    mutable QList<QPair<QByteArray, QByteArray>> m_rawHeaders;
    QString m_mimeType;
    QString m_textEncodingName;
    qint64 m_expectedContentLength = -1;
};
