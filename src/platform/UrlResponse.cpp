/*
 * Builds responses and answers questions about their headers. Headers live in one packed byte
 * array: `appendHeader` and `continueLastHeader` write it, and `http` takes it over and reads the
 * media type, charset and length from it at once. Lookups by name walk the packed bytes through
 * `forEachHeader` without building anything; only `headerFields` and `rawHeaders` unpack them into
 * lists, on first use, and keep those.
 */
#include "platform/UrlResponse.h"

#include "platform/HttpReasonPhrases.h"

#include <algorithm>
#include <cstring>

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Header bytes are opaque octets; most servers send ASCII, some UTF-8, a few Latin-1.
QString headerText(QByteArrayView bytes)
{
    // Nearly every header is ASCII, where the Latin-1 conversion is the same and much cheaper.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode to the replacement character, which is the sign to
    // read them as Latin-1 instead: a lone byte 0xE9 becomes "é".
    if (text.contains(QChar::ReplacementCharacter))
        return QString::fromLatin1(bytes);
    return text;
}

QString unquoted(QString value)
{
    value = value.trimmed();
    // The size test keeps a value that is a single quote mark from counting as both the opening
    // and the closing one.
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

// Packed headers: each name and each value is its length (native order) and its bytes, so a
// byte 0 or anything else inside a value stays part of it.
void appendPart(QByteArray& packed, QByteArrayView part)
{
    const auto length = static_cast<quint32>(part.size());
    packed.append(reinterpret_cast<const char*>(&length), sizeof length).append(part);
}

quint32 partLength(const QByteArray& packed, qsizetype at)
{
    quint32 length = 0;
    // Copied and not read through a pointer, because a length can start at any offset and need not
    // be aligned. The caller must have checked that four bytes remain at `at`.
    std::memcpy(&length, packed.constData() + at, sizeof length);
    return length;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A header name as received against a name asked for, as two names read with headerText compare.
bool matchesName(QByteArrayView rawName, const QString& name)
{
    if (isAscii(rawName)) {
        // An ASCII name has one character per byte, so sizes compare directly without converting
        // the name.
        if (rawName.size() != name.size())
            return false;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t wanted = name.at(i).unicode();
            // Unicode case folding can match a non-ASCII letter with an ASCII one (the Kelvin sign
            // with "k"), so such a name goes to the full comparison.
            if (wanted >= 0x80)
                return sameName(headerText(rawName), name);
            const char got = rawName.at(i);
            if (got != wanted && asciiLower(got) != asciiLower(static_cast<char>(wanted)))
                return false;
        }
        return true;
    }
    return sameName(headerText(rawName), name);
}

}

UrlResponse UrlResponse::http(
    const QString& url, int statusCode, const QList<QPair<QByteArray, QByteArray>>& rawHeaders)
{
    QByteArray packed;
    for (const auto& [name, value] : rawHeaders)
        appendHeader(packed, name, value);
    return http(url, statusCode, std::move(packed));
}

void UrlResponse::appendHeader(QByteArray& packed, QByteArrayView name, QByteArrayView value)
{
    appendPart(packed, name);
    appendPart(packed, value);
}

// Joins a folded header line to the value before it, with one space between. It walks the packed
// parts from the start, since their lengths are the only way to find the last one.
void UrlResponse::continueLastHeader(QByteArray& packed, QByteArrayView continuation)
{
    // The last part is the last value: find where it starts.
    qsizetype at = 0;
    qsizetype lastValue = -1;
    for (bool isName = true; at + qsizetype(sizeof(quint32)) <= packed.size(); isName = !isName) {
        if (!isName)
            lastValue = at;
        at += qsizetype(sizeof(quint32)) + partLength(packed, at);
    }
    // No value has been packed yet, so there is nothing to continue and the text is dropped.
    if (lastValue < 0)
        return;
    // The last value ends where the array ends, so raising its length and appending is enough; no
    // other part moves. "abc" continued by "de" goes from length 3 to 6 and reads "abc de".
    const quint32 length = partLength(packed, lastValue) + 1 + quint32(continuation.size());
    std::memcpy(packed.data() + lastValue, &length, sizeof length);
    packed.append(' ').append(continuation);
}

UrlResponse UrlResponse::http(const QString& url, int statusCode, QByteArray packedHeaders)
{
    UrlResponse response;
    response.m_url = url;
    response.m_isHttp = true;
    response.m_statusCode = statusCode;
    response.m_packedHeaders = std::move(packedHeaders);

    const QString contentType = response.valueForHeader(QStringLiteral("Content-Type"));
    if (!contentType.isEmpty()) {
        const QList<QString> parts = contentType.split(u';');
        // `Text/HTML; Charset="UTF-8"` gives the type "text/html" and the encoding name "UTF-8":
        // the type is lowered, the charset keeps its case and loses its quotes. If charset appears
        // twice, the last one stays.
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
            // "5, 5" ends as 5, while "5, 6", "5," and "-5" end as -1. The break matters: a later
            // item would otherwise set a length again.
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

// Calls `visit` with each name and value in the order received. The views point into the packed
// array, so a visitor that keeps the bytes must copy them.
template <typename Visit> void UrlResponse::forEachHeader(Visit&& visit) const
{
    const QByteArray& packed = m_packedHeaders;
    constexpr qsizetype prefix = sizeof(quint32);
    qsizetype at = 0;
    while (at + prefix <= packed.size()) {
        const qsizetype nameLength = partLength(packed, at);
        const qsizetype valueAt = at + prefix + nameLength;
        // Each length is checked against the end of the array before its bytes are used, so an
        // incomplete last entry ends the walk and is not visited.
        if (valueAt + prefix > packed.size())
            return;
        const qsizetype valueLength = partLength(packed, valueAt);
        if (valueAt + prefix + valueLength > packed.size())
            return;
        visit(QByteArrayView(packed.constData() + at + prefix, nameLength),
            QByteArrayView(packed.constData() + valueAt + prefix, valueLength));
        at = valueAt + prefix + valueLength;
    }
}

void UrlResponse::makeLists() const
{
    if (m_listsMade)
        return;
    // A flag, not a test for empty lists, so that a response without headers is not walked again
    // at each call.
    m_listsMade = true;
    forEachHeader([this](QByteArrayView rawName, QByteArrayView rawValue) {
        m_rawHeaders.append({ rawName.toByteArray(), rawValue.toByteArray() });
        const QString name = headerText(rawName);
        const QString value = headerText(rawValue);
        // The raw list keeps repeats apart, while here they merge into the first entry, which
        // keeps its spelling and place. "X-A: 1" and "x-a: 2" give two raw headers but one field,
        // "X-A" with "1, 2".
        auto existing = std::find_if(
            m_fields.begin(), m_fields.end(), [&](const Field& field) { return sameName(field.first, name); });
        if (existing == m_fields.end())
            m_fields.append({ name, value });
        else
            existing->second += QStringLiteral(", ") + value;
    });
}

const QList<UrlResponse::Field>& UrlResponse::headerFields() const
{
    makeLists();
    return m_fields;
}

const QList<QPair<QByteArray, QByteArray>>& UrlResponse::rawHeaders() const
{
    makeLists();
    return m_rawHeaders;
}

// Gives each occurrence its own entry, for headers such as Set-Cookie, whose values may contain
// commas and cannot be split again once joined.
QList<QByteArray> UrlResponse::rawHeaderValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    forEachHeader([&](QByteArrayView rawName, QByteArrayView rawValue) {
        if (rawName.compare(name, Qt::CaseInsensitive) == 0)
            values.append(rawValue.toByteArray());
    });
    return values;
}

// Sets no header bytes, so header lookups on a file response find nothing; type and length are
// stored as the caller gives them.
UrlResponse UrlResponse::file(const QString& url, const QString& mimeType, qint64 length)
{
    UrlResponse response;
    response.m_url = url;
    response.m_mimeType = mimeType;
    response.m_expectedContentLength = length;
    return response;
}

QString UrlResponse::reasonPhrase() const { return HttpReasonPhrases::forStatusCode(m_statusCode); }

QString UrlResponse::valueForHeader(const QString& name) const
{
    // Repeated headers are joined by ", ", each read as headerText reads it.
    QString joined;
    // Kept apart from `joined` because a first value may be empty: an empty value followed by "x"
    // must give ", x".
    bool found = false;
    forEachHeader([&](QByteArrayView rawName, QByteArrayView rawValue) {
        if (!matchesName(rawName, name))
            return;
        const QString value = headerText(rawValue);
        if (found)
            joined += QStringLiteral(", ") + value;
        else
            joined = value;
        found = true;
    });
    return joined;
}

bool UrlResponse::hasHeader(const QString& name) const
{
    bool found = false;
    // The walk cannot be stopped from the visitor, but once a match is found the remaining names
    // are no longer compared.
    forEachHeader([&](QByteArrayView rawName, QByteArrayView) { found = found || matchesName(rawName, name); });
    return found;
}
