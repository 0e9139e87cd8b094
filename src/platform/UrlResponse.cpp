#include "platform/UrlResponse.h"

#include "platform/HttpReasonPhrases.h"

#include <algorithm>

namespace {

// Header bytes are opaque octets; most servers send ASCII, some UTF-8, a few Latin-1.
QString headerText(const QByteArray& bytes)
{
    // Nearly every header is ASCII, where the Latin-1 conversion is the same and much cheaper.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        return QString::fromLatin1(bytes);
    return text;
}

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// A case-blind comparison never finds names of different lengths equal, so the cheap length test
// spares most of them.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

}

UrlResponse UrlResponse::http(const QString& url, int statusCode, const QList<QPair<QByteArray, QByteArray>>& rawHeaders)
{
    UrlResponse response;
    response.m_url = url;
    response.m_isHttp = true;
    response.m_statusCode = statusCode;
    response.m_rawHeaders = rawHeaders;
    for (const auto& [rawName, rawValue] : rawHeaders) {
        const QString name = headerText(rawName);
        const QString value = headerText(rawValue);
        auto existing = std::find_if(response.m_fields.begin(), response.m_fields.end(),
            [&](const Field& field) { return sameName(field.first, name); });
        if (existing == response.m_fields.end())
            response.m_fields.append({ name, value });
        else
            existing->second += QStringLiteral(", ") + value;
    }

    const QString contentType = response.valueForHeader(QStringLiteral("Content-Type"));
    if (!contentType.isEmpty()) {
        const QList<QString> parts = contentType.split(u';');
        response.m_mimeType = parts.first().trimmed().toLower();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString parameter = parts[i].trimmed();
            if (parameter.startsWith(QStringLiteral("charset="), Qt::CaseInsensitive))
                response.m_textEncodingName = unquoted(parameter.mid(8));
        }
    }

    // A repeated Content-Length was joined above; a list of equal values is still one length
    // (RFC 9110 section 8.6), anything else is not a length we can trust.
    const QString contentLength = response.valueForHeader(QStringLiteral("Content-Length"));
    if (!contentLength.isEmpty()) {
        qint64 length = -1;
        for (const QString& item : contentLength.split(u',')) {
            bool ok = false;
            const qint64 value = item.trimmed().toLongLong(&ok);
            if (!ok || value < 0 || (length >= 0 && value != length)) {
                length = -1;
                break;
            }
            length = value;
        }
        response.m_expectedContentLength = length;
    }
    return response;
}

UrlResponse UrlResponse::file(const QString& url, const QString& mimeType, qint64 length)
{
    UrlResponse response;
    response.m_url = url;
    response.m_mimeType = mimeType;
    response.m_expectedContentLength = length;
    return response;
}

QString UrlResponse::reasonPhrase() const
{
    return HttpReasonPhrases::forStatusCode(m_statusCode);
}

QString UrlResponse::valueForHeader(const QString& name) const
{
    for (const Field& field : m_fields) {
        if (sameName(field.first, name))
            return field.second;
    }
    return {};
}

bool UrlResponse::hasHeader(const QString& name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
        [&](const Field& field) { return sameName(field.first, name); });
}
