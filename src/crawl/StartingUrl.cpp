/*
 * Turns typed text into a URL in two steps: normalise supplies a missing scheme, then parse
 * accepts only an absolute URL.
 */
#include "crawl/StartingUrl.h"

#include "model/UrlStrings.h"

namespace StartingUrl {

QString decodeXmlEntities(QString text)
{
    if (!text.contains(u'&'))
        return text;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last so that text is decoded once: "&amp;lt;" becomes "&lt;" and not
    // "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString normalise(const QString& text)
{
    const QString http = QStringLiteral("http://");
    // On this platform every absolute path is a local start, whatever folder it is in.
    if (text.startsWith(u'/') && !text.startsWith(QLatin1String("//"))) {
        QString path = decodeXmlEntities(text);
        path.replace(u' ', QLatin1String("%20"));
        return QStringLiteral("file://") + path;
    }
    if (text.size() <= 6)
        return http + text;
    if (text.contains(QLatin1String("://")))
        return text;
    return http + text;
}

std::optional<Url> parse(const QString& normalised, UrlStrings::Compatibility compatibility)
{
    if (std::optional<Url> url = Url::parse(normalised); url && url->isAbsolute())
        return url;
    // The encoded form is tried only after the plain text fails to give an absolute URL; when both
    // fail the result is empty.
    if (std::optional<Url> url = Url::parse(UrlStrings::encodedURLString(normalised, compatibility));
        url && url->isAbsolute())
        return url;
    return std::nullopt;
}

} // namespace StartingUrl
