#include "platform/UrlRequest.h"

UrlRequest::UrlRequest(QString url, double timeoutSeconds)
    : m_url(std::move(url))
    , m_timeoutSeconds(timeoutSeconds)
{
}

void UrlRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (Header& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({ name, value });
}

QByteArray UrlRequest::header(const QByteArray& name) const
{
    for (const Header& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool UrlRequest::hasHeader(const QByteArray& name) const
{
    for (const Header& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void UrlRequest::removeHeader(const QByteArray& name)
{
    m_headers.removeIf([&](const Header& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}
