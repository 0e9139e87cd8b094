/*
 * Keeps a request's time limits within usable bounds and its headers in a list searched from the
 * front, without regard to case.
 */
#include "platform/UrlRequest.h"

#include <algorithm>
#include <cmath>

UrlRequest::UrlRequest(QString url, double timeoutSeconds)
    : m_url(std::move(url))
    , m_timeoutSeconds(sanitisedTimeoutSeconds(timeoutSeconds))
{
}

double UrlRequest::sanitisedTimeoutSeconds(double seconds)
{
    // A NaN fails both tests too.
    if (!(seconds > 0) || !(seconds <= maximumTimeoutSeconds))
        return defaultTimeoutSeconds;
    return seconds;
}

double UrlRequest::deadlineSeconds() const
{
    // A deadline of its own counts up to ten days (864000 s); zero, negative, NaN or longer values
    // fall through to the derived one.
    if (m_deadlineSeconds > 0 && m_deadlineSeconds <= maximumTimeoutSeconds * 10)
        return m_deadlineSeconds;
    // A time-out of 60 s gives 600 s; one of 10 s gives 300 s, not 100.
    return std::max(10 * m_timeoutSeconds, 300.0);
}

void UrlRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (Header& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            // The stored name keeps its first spelling and its place; only the value changes.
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
    // A header present with an empty value looks the same; `hasHeader` tells them apart.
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
