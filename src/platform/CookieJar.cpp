/*
 * Turns Set-Cookie header values into stored cookies and picks the ones that go back with a
 * request, following RFC 6265. Storing parses the attributes, settles domain, path and expiry,
 * then replaces the entry with the same name, domain and path in one list guarded by a mutex.
 * Lookup filters that list by expiry, host, path and scheme and copies the matches out, so sorting
 * and header building run without the lock. The free helpers at the top hold the matching and date
 * rules and touch no shared state.
 */
#include "platform/CookieJar.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>

namespace {

// Cookies never domain-match an IP address by suffix (RFC 6265 section 5.1.3).
bool isIpAddress(const QString& host)
{
    if (host.contains(u':'))
        return true; // IPv6; QUrl hands the host out without brackets
    // An IPv4 address has exactly four parts from 0 to 255; 1.2.3.example fails at its last part
    // and counts as a domain name.
    const QList<QStringView> parts = QStringView(host).split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

// Storing and lookup both take the host through here, so plain string comparison is enough later:
// international names arrive in their ASCII form and case is gone.
QString canonicalHost(const QUrl& url) { return url.host(QUrl::FullyEncoded).toLower(); }

// RFC 6265 section 5.1.3 (https://www.rfc-editor.org/rfc/rfc6265#section-5.1.3).
bool domainMatches(const QString& host, const QString& domain)
{
    if (host == domain)
        return true;
    return host.endsWith(domain) && host.size() > domain.size() && host.at(host.size() - domain.size() - 1) == u'.'
        && !isIpAddress(host);
}

// RFC 6265 section 5.1.4: the directory of the request path.
QString defaultPath(const QUrl& url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty() || !path.startsWith(u'/'))
        return QStringLiteral("/");
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    // The slash of "/page" is at 0, and cutting there would leave an empty path. "/docs/a/page"
    // has its last slash at 7 and gives "/docs/a".
    if (lastSlash == 0)
        return QStringLiteral("/");
    return path.left(lastSlash);
}

// RFC 6265 section 5.1.4.
bool pathMatches(const QString& requestPath, const QString& cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    // The request path starts with the cookie path without being equal to it, so it is longer and
    // at() stays in range. "/docs" matches "/docs/a" but not "/docsx"; "/" matches through its own
    // trailing slash.
    return cookiePath.endsWith(u'/') || requestPath.at(cookiePath.size()) == u'/';
}

bool isDelimiter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // The ranges leave out digits, letters and the colon (0x3A), so 10:18:14 stays one token,
    // whereas 09-Jun-94 splits into three at its hyphens (0x2D).
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60)
        || (u >= 0x7B && u <= 0x7E);
}

// Leading digits of a token, at most maxDigits of them; -1 when the token does not start with
// between minDigits and maxDigits digits.
int leadingNumber(const QByteArray& token, int minDigits, int maxDigits, qsizetype* digitsRead = nullptr)
{
    int value = 0;
    qsizetype digits = 0;
    while (digits < token.size() && digits < maxDigits && token.at(digits) >= '0' && token.at(digits) <= '9') {
        value = value * 10 + (token.at(digits) - '0');
        ++digits;
    }
    if (digits < minDigits)
        return -1;
    // One more digit means the number is too long: "2021" read with maxDigits 2 gives -1, not 20,
    // which keeps a four-digit year out of the day slot. Other text after the digits is accepted,
    // so "14abc" gives 14.
    if (digits < token.size() && token.at(digits) >= '0' && token.at(digits) <= '9')
        return -1;
    if (digitsRead)
        *digitsRead = digits;
    return value;
}

// RFC 6265 section 5.1.1 (https://www.rfc-editor.org/rfc/rfc6265#section-5.1.1): the lenient
// cookie-date algorithm, which accepts every date format servers actually send.
QDateTime parseCookieDate(const QByteArray& text)
{
    static constexpr std::array<const char*, 12> months
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;

    // 1. Split into date-tokens at the delimiters.
    QList<QByteArray> tokens;
    QByteArray current;
    for (char c : text) {
        if (isDelimiter(c)) {
            if (!current.isEmpty())
                tokens.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last token has no delimiter behind it to push it into the list.
    if (!current.isEmpty())
        tokens.append(current);

    // 2. Each token fills the first slot it fits, in this order: time, day, month, year.
    for (const QByteArray& token : tokens) {
        // In "Wed, 09 Jun 2021 10:18:14 GMT", Wed fits no slot and is skipped, 09 becomes the day,
        // Jun the month, 2021 the year and 10:18:14 the time; GMT is skipped too. A slot once
        // filled is not overwritten.
        if (!foundTime) {
            const QList<QByteArray> parts = token.split(':');
            if (parts.size() == 3) {
                const int h = leadingNumber(parts.at(0), 1, 2);
                const int m = leadingNumber(parts.at(1), 1, 2);
                qsizetype secondDigits = 0;
                const int s = leadingNumber(parts.at(2), 1, 2, &secondDigits);
                // leadingNumber tolerates trailing text, so the size checks make hour and minute
                // digits only; the seconds may carry a suffix, as in 10:18:14Z.
                if (h >= 0 && m >= 0 && s >= 0 && parts.at(0).size() <= 2 && parts.at(1).size() <= 2) {
                    foundTime = true;
                    hour = h;
                    minute = m;
                    second = s;
                    continue;
                }
            }
        }
        if (!foundDay) {
            const int d = leadingNumber(token, 1, 2);
            if (d >= 0) {
                foundDay = true;
                day = d;
                continue;
            }
        }
        if (!foundMonth && token.size() >= 3) {
            // Only the first three letters count, so "June" and "JUN" both match.
            const QByteArray prefix = token.left(3).toLower();
            const auto it
                = std::find_if(months.begin(), months.end(), [&](const char* name) { return prefix == name; });
            if (it != months.end()) {
                foundMonth = true;
                month = int(it - months.begin()) + 1;
                continue;
            }
        }
        if (!foundYear) {
            const int y = leadingNumber(token, 2, 4);
            if (y >= 0) {
                foundYear = true;
                year = y;
                continue;
            }
        }
    }

    // 3. and 4. Two-digit years.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;

    // 5. Reject incomplete or impossible dates.
    if (!foundTime || !foundDay || !foundMonth || !foundYear || day < 1 || day > 31 || year < 1601 || hour > 23
        || minute > 59 || second > 59)
        return {};
    // 31 February passes the range checks above; QDate knows the month lengths and rejects it. The
    // invalid result makes the caller ignore the Expires attribute.
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

QString trimmed(const QByteArray& bytes) { return QString::fromUtf8(bytes.trimmed()); }

} // namespace

// The jar is built on the first call, and C++ guarantees that concurrent first calls build it
// once.
CookieJar& CookieJar::shared()
{
    static CookieJar jar;
    return jar;
}

// RFC 6265 sections 5.2 and 5.3 (https://www.rfc-editor.org/rfc/rfc6265#section-5.2).
bool CookieJar::storeFromHeader(const QUrl& url, const QByteArray& setCookieValue)
{
    const QString host = canonicalHost(url);
    if (host.isEmpty())
        return false;

    // split answers at least one part, even for an empty value, so first() is valid.
    const QList<QByteArray> parts = setCookieValue.split(';');
    const QByteArray& nameValue = parts.first();
    // Only the first equals sign separates: "a=b=c" gives the name a and the value b=c.
    const qsizetype equals = nameValue.indexOf('=');
    if (equals < 0)
        return false;
    Cookie cookie;
    cookie.name = trimmed(nameValue.left(equals));
    cookie.value = trimmed(nameValue.mid(equals + 1));
    if (cookie.name.isEmpty())
        return false;

    // Max-Age, the creation time and the expiry sweep all use this one moment, so they agree
    // within a call.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool haveMaxAge = false;
    QString domainAttribute;
    QString pathAttribute;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray& attribute = parts.at(i);
        const qsizetype attributeEquals = attribute.indexOf('=');
        const QByteArray name = (attributeEquals < 0 ? attribute : attribute.left(attributeEquals)).trimmed().toLower();
        const QByteArray value = attributeEquals < 0 ? QByteArray() : attribute.mid(attributeEquals + 1).trimmed();
        if (name == "expires") {
            // Max-Age wins over Expires whatever their order.
            if (!haveMaxAge) {
                const QDateTime expires = parseCookieDate(value);
                if (expires.isValid())
                    cookie.expires = expires;
            }
        } else if (name == "max-age") {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            // toLongLong would accept a leading plus sign, hence the check of the first character.
            // A number too large for 64 bits fails as well; the attribute is then skipped and an
            // Expires value stays in force.
            if (!ok || value.isEmpty() || !(value.at(0) == '-' || (value.at(0) >= '0' && value.at(0) <= '9')))
                continue;
            haveMaxAge = true;
            // Zero or a negative number becomes an expiry in 1970, which deletes the cookie
            // further down. Longer lifetimes are cut to 400 days: 99999999 becomes 34560000
            // seconds.
            cookie.expires = seconds <= 0 ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                          : now.addSecs(std::min<qint64>(seconds, qint64(400) * 24 * 3600));
        } else if (name == "domain") {
            QString domain = trimmed(value).toLower();
            if (domain.startsWith(u'.'))
                domain.remove(0, 1);
            if (!domain.isEmpty())
                domainAttribute = domain;
        } else if (name == "path") {
            const QString path = trimmed(value);
            // A path without a leading slash clears an earlier Path attribute, and the empty
            // result selects the default path below.
            pathAttribute = path.startsWith(u'/') ? path : QString();
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "httponly") {
            cookie.httpOnly = true;
        }
    }

    // For host a.example.com, Domain=example.com is accepted and opens the cookie to subdomains,
    // while Domain=b.example.com rejects the whole cookie.
    if (!domainAttribute.isEmpty()) {
        // A domain without a dot would cover a whole top-level domain; only its own host may set it.
        if (!domainMatches(host, domainAttribute) || (!domainAttribute.contains(u'.') && domainAttribute != host))
            return false;
        cookie.domain = domainAttribute;
        cookie.hostOnly = false;
    } else {
        cookie.domain = host;
        cookie.hostOnly = true;
    }
    cookie.path = pathAttribute.isEmpty() ? defaultPath(url) : pathAttribute;
    if (cookie.secure && url.scheme().compare(u"https", Qt::CaseInsensitive) != 0)
        return false;

    QMutexLocker locker(&m_mutex);
    cookie.created = now;
    // The replaced cookie passes on its creation time, so an update keeps its place in the send
    // order. Stopping at the first hit is enough: storing and inserting both remove the old entry
    // before appending, so the list has at most one per name, domain and path.
    for (qsizetype i = 0; i < m_cookies.size(); ++i) {
        const Cookie& old = m_cookies.at(i);
        if (old.name == cookie.name && old.domain == cookie.domain && old.path == cookie.path) {
            cookie.created = old.created;
            m_cookies.removeAt(i);
            break;
        }
    }
    m_cookies.removeIf([&](const Cookie& stored) { return stored.isExpired(now); });
    // A past expiry is how a server deletes a cookie: the old entry is already gone, nothing is
    // appended, and the answer is true because the header was accepted.
    if (cookie.isExpired(now))
        return true;
    m_cookies.append(cookie);
    return true;
}

void CookieJar::storeFromResponse(const QUrl& url, const QList<QByteArray>& setCookieValues)
{
    // A rejected value does not stop the rest. The order matters, since a later value replaces an
    // earlier one for the same cookie.
    for (const QByteArray& value : setCookieValues)
        storeFromHeader(url, value);
}

QList<Cookie> CookieJar::cookiesFor(const QUrl& url) const
{
    const QString host = canonicalHost(url);
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    const bool secureScheme = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    QList<Cookie> matching;
    {
        QMutexLocker locker(&m_mutex);
        for (const Cookie& cookie : m_cookies) {
            if (cookie.isExpired(now))
                continue;
            if (cookie.hostOnly ? host != cookie.domain : !domainMatches(host, cookie.domain))
                continue;
            if (!pathMatches(path, cookie.path))
                continue;
            if (cookie.secure && !secureScheme)
                continue;
            matching.append(cookie);
        }
    }
    // RFC 6265 section 5.4 step 2: longer paths first, then earlier creation.
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        // Cookies created at the same time keep their order in the jar, because the sort is
        // stable.
        return a.created < b.created;
    });
    return matching;
}

QByteArray CookieJar::cookieHeaderFor(const QUrl& url) const
{
    QByteArray header;
    // cookiesFor takes the mutex itself, and QMutex is not recursive, so locking here as well
    // would deadlock.
    for (const Cookie& cookie : cookiesFor(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.name.toUtf8() + '=' + cookie.value.toUtf8();
    }
    return header;
}

QList<Cookie> CookieJar::allCookies() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Cookie> cookies;
    {
        QMutexLocker locker(&m_mutex);
        for (const Cookie& cookie : m_cookies) {
            // Expired cookies are passed over, not removed; the sweep happens when storeFromHeader
            // next reaches the list.
            if (!cookie.isExpired(now))
                cookies.append(cookie);
        }
    }
    std::sort(cookies.begin(), cookies.end(), [](const Cookie& a, const Cookie& b) {
        if (a.domain != b.domain)
            return a.domain < b.domain;
        if (a.path != b.path)
            return a.path < b.path;
        return a.name < b.name;
    });
    return cookies;
}

bool CookieJar::remove(const Cookie& cookie)
{
    QMutexLocker locker(&m_mutex);
    const qsizetype removed = m_cookies.removeIf([&](const Cookie& stored) {
        // The comparison is exact, so the domain must be given in lower case, as stored.
        return stored.name == cookie.name && stored.domain == cookie.domain && stored.path == cookie.path;
    });
    return removed > 0;
}

void CookieJar::clear()
{
    QMutexLocker locker(&m_mutex);
    m_cookies.clear();
}

void CookieJar::insert(const Cookie& cookie)
{
    // The copy is normalised before the comparison below, so a cookie with an empty path replaces
    // the one stored under "/". Expiry is not checked here; lookups skip an expired entry.
    Cookie stored = cookie;
    if (!stored.created.isValid())
        stored.created = QDateTime::currentDateTimeUtc();
    stored.domain = stored.domain.toLower();
    if (stored.path.isEmpty())
        stored.path = QStringLiteral("/");
    QMutexLocker locker(&m_mutex);
    m_cookies.removeIf([&](const Cookie& old) {
        return old.name == stored.name && old.domain == stored.domain && old.path == stored.path;
    });
    m_cookies.append(stored);
}
