#include "orphans/OrphanComparison.h"

#include "model/UrlStrings.h"
#include "platform/Log.h"
#include "platform/Percent.h"
#include "platform/Url.h"

#include <optional>
#include <utility>

namespace {

// RFC 3986 section 3.3 "pchar": a listed name becomes exactly one path segment, so a "#", "?"
// or "%" in it stays part of the name instead of starting a fragment, a query or an escape.
const Percent::CharacterSet& segmentAllowed()
{
    static const Percent::CharacterSet set
        = Percent::CharacterSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
              .with("-._~!$&'()*+,;=:@");
    return set;
}

// "./" in front keeps a first segment with ":" from reading as a scheme (RFC 3986 section 4.2).
QString relativeReference(const QString& relativePath, bool asFolder)
{
    QString reference = QStringLiteral(".");
    for (const QStringView segment : QStringView(relativePath).split(u'/', Qt::SkipEmptyParts))
        reference += u'/' + Percent::encode(segment, segmentAllowed());
    if (asFolder && reference.size() > 1)
        reference += u'/';
    return reference.size() > 1 ? reference : QStringLiteral("./");
}

QStringView lastSegment(QStringView path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString urlExtension(const QString& path) { return UrlStrings::pathExtension(path).toString(); }

} // namespace

OrphanComparison::OrphanComparison(Options options)
    : m_options(std::move(options))
{
    std::optional<Url> base = UrlStrings::URLWithUnicodeString(m_options.startingUrl.trimmed());
    if (!base || !base->isAbsolute())
        return;
    // A starting URL that names a page (an extension, or a pretty URL) stands for its folder.
    if (!UrlStrings::pathExtension(base->path()).isEmpty() || m_options.wordpressUrls)
        base = base->resolved(QStringLiteral("./"));
    if (base)
        m_baseUrl = base->absoluteString();
}

QString OrphanComparison::urlFor(const QString& relativePath) const
{
    if (m_baseUrl.isEmpty())
        return {};
    const std::optional<Url> base = Url::parse(m_baseUrl);
    if (!base)
        return {};
    const std::optional<Url> resolved = base->resolved(relativeReference(relativePath, false));
    return resolved ? UrlStrings::decodedURLString(*resolved) : QString();
}

bool OrphanComparison::isDefaultPage(const QString& url)
{
    const QStringView name = lastSegment(url);
    const QStringView extension = UrlStrings::pathExtension(name);
    if (extension.isEmpty())
        return false;
    const QStringView stem = name.chopped(extension.size() + 1);
    return stem == u"index" || stem == u"default";
}

bool OrphanComparison::fileIsAnImage(const QString& path)
{
    const QString extension = urlExtension(path).toLower();
    return extension == u"png" || extension == u"jpg" || extension == u"jpeg" || extension == u"gif"
        || extension == u"psd";
}

bool OrphanComparison::fileIsaPDF(const QString& path)
{
    return urlExtension(path).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool OrphanComparison::isOrphan(const QString& url) const
{
    if (url.isEmpty() || !m_options.isCrawled || m_options.isCrawled(url))
        return false;
    if (isDefaultPage(url)) {
        // The folder's URL serves its default page; the scan may hold it with or without the
        // final "/", whichever way the site links it.
        QString folder = url.left(url.size() - lastSegment(url).size());
        const QString withoutSlash = folder.endsWith(u'/') ? folder.chopped(1) : folder;
        if (m_options.isCrawled(folder) || m_options.isCrawled(withoutSlash)) {
            Log::format(2, "%s looks like a default page and we have a link to %s", qUtf8Printable(url),
                qUtf8Printable(folder));
            return false;
        }
    }
    if (!m_options.checkForOrphanedImages && fileIsAnImage(url))
        return false;
    if (!m_options.checkForOrphanedPDFs && fileIsaPDF(url))
        return false;
    return true;
}

QStringList OrphanComparison::remoteOrphans(const QString& relativePath, const QStringList& fileNames) const
{
    QStringList orphans;
    for (const QString& name : fileNames) {
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        const QString url = urlFor(relativePath.isEmpty() ? name : relativePath + u'/' + name);
        if (isOrphan(url) && !m_options.blacklist.excludesPath(url))
            orphans.append(url);
    }
    return orphans;
}

QStringList OrphanComparison::localOrphans(const QList<LocalSiteFile>& files) const
{
    QStringList orphans;
    for (const LocalSiteFile& file : files) {
        if (isOrphan(urlFor(file.relativePath)))
            orphans.append(file.path);
    }
    return orphans;
}
