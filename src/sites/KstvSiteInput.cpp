/*
 * Tests the typed starting URL and the name of a site; each answers a localised message, or an
 * empty string when the text passes, and both ignore blanks around the text.
 */
#include "sites/KstvSiteInput.h"

#include "platform/Localiser.h"

#include <QUrl>

namespace KstvSiteInput {

QString startingUrlProblem(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return localised(QStringLiteral("Type the starting URL of the site, such as https://www.example.com/"));
    if (trimmed.startsWith(QLatin1Char('/')))
        return {};
    const QString scheme = trimmed.section(QLatin1Char(':'), 0, 0).toLower();
    const bool hasScheme = trimmed.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    const bool fine = hasScheme && scheme == QLatin1String("file")
        ? url.isValid() && !url.path().isEmpty()
        : url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && !url.host().isEmpty() && !trimmed.contains(QLatin1Char(' ')) && (hasScheme || url.userInfo().isEmpty());
    if (fine)
        return {};
    return localised(QStringLiteral("“%1” cannot become a valid URL. Type an address such as https://www.example.com/"))
        .arg(trimmed);
}

QString siteNameProblem(const QString& text)
{
    if (text.trimmed().isEmpty())
        return localised(QStringLiteral("Give the site a name, so you can find it in the sites list."));
    return {};
}

}
