/*
 * Turns a page's URL into the file name and path under which the page archive keeps it. The URL is
 * parsed, cut after its host, made fit for a single file name and, when too long, shortened with a
 * hash. The same URL text gives the same name, which lets reader and writer agree.
 */
#include "model/ArchiveNames.h"

#include "model/UrlStrings.h"
#include "platform/AppPaths.h"
#include "platform/Url.h"

#include <QCryptographicHash>

namespace {

// The hash keeps shortened names of different URLs apart; its hex form is 40 bytes.
constexpr int hashSuffixBytes = 1 + 40;

QString shortened(const QString& name)
{
    const QByteArray whole = name.toUtf8();
    if (whole.size() <= ArchiveNames::maximumNameBytes)
        return name;
    // 255 - 41 leaves 214 bytes for the head, so head, "-" and 40 hex digits fit the limit
    // exactly.
    const int headLimit = ArchiveNames::maximumNameBytes - hashSuffixBytes;
    QString head;
    int headBytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // Whole code points only, so a surrogate pair is never split.
        const qsizetype step = (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        const int bytes = int(name.mid(i, step).toUtf8().size());
        if (headBytes + bytes > headLimit)
            break;
        head += name.mid(i, step);
        headBytes += bytes;
        i += step;
    }
    const QByteArray hash = QCryptographicHash::hash(whole, QCryptographicHash::Sha1).toHex();
    return head + QLatin1Char('-') + QString::fromLatin1(hash);
}

}

QString ArchiveNames::fileNameForUrl(const QString& url)
{
    QString text = url;
    qsizetype schemeLength = 0;
    qsizetype hostLength = 0;
    std::optional<Url> parsed = Url::parse(url);
    if (!parsed)
        parsed = Url::parse(UrlStrings::encodedURLString(url));
    // If both parses fail, the two lengths stay 0 and the raw text is used.
    if (parsed) {
        text = parsed->absoluteString();
        schemeLength = parsed->scheme().size();
        hostLength = parsed->host().size();
    }

    QString name;
    // The 4 covers "://" and the character after the host: scheme "https" and an 11-character host
    // skip 5 + 11 + 4 = 20 characters.
    if (text.size() > schemeLength + hostLength + 4)
        name = text.mid(schemeLength + hostLength + 4);
    else
        name = text.mid(7);

    name.replace(QLatin1Char('/'), QLatin1String("%2F"));
    name.replace(QChar(u'\0'), QLatin1String("%00"));
    // "." and ".." would name the archive folder or its parent instead of a file.
    if (name == QLatin1String("."))
        name = QStringLiteral("%2E");
    else if (name == QLatin1String(".."))
        name = QStringLiteral("%2E%2E");
    // Shortening comes last because each replaced "/" grows from one byte to three.
    return shortened(name);
}

QString ArchiveNames::pathForUrl(const QString& url)
{
    const QString name = fileNameForUrl(url);
    if (name.isEmpty())
        return QString();
    return AppPaths::subfolder(AppPaths::Subfolder::Archive) + QLatin1Char('/') + name;
}
