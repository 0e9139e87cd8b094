/*
 * Writes a page set as DOT text, one edge line per link that passes the options, and saves such
 * text to disk. write() goes through the pages in index order, shortens each URL with nodeName(),
 * escapes it with quoted() and builds the whole graph in memory. save() is a separate step that
 * takes the finished text, so nothing touches the disk when write() has no pages to work from.
 */
#include "viz/DotSitemapWriter.h"

#include "viz/DotSitemapPages.h"

#include "platform/Log.h"

#include <QSaveFile>

#include <vector>

namespace {

// RFC 3986 section 3.1: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isScheme(QStringView text)
{
    // isLetter() also accepts letters outside ASCII, hence the second bound.
    if (text.isEmpty() || !text.front().isLetter() || text.front().unicode() > 0x7F)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ascii && u != u'+' && u != u'-' && u != u'.')
            return false;
    }
    return true;
}

} // namespace

QString DotSitemapWriter::nodeName(const QString& url)
{
    const qsizetype separator = url.indexOf(QLatin1String("://"));
    if (separator <= 0 || !isScheme(QStringView(url).left(separator)))
        return url;
    const qsizetype authorityStart = separator + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && url[authorityEnd] != u'/' && url[authorityEnd] != u'?'
        && url[authorityEnd] != u'#')
        ++authorityEnd;
    const QStringView authority = QStringView(url).mid(authorityStart, authorityEnd - authorityStart);
    // Dropping the host would leave "user@" in front of the port or path: a name that reads as
    // neither, so such a URL keeps its whole text.
    if (authority.isEmpty() || authority.contains(u'@'))
        return url;
    qsizetype hostEnd = authorityStart;
    // A bracketed IPv6 host holds colons of its own, so the port is looked for only after the "]".
    if (authority.front() == u'[') {
        const qsizetype bracket = authority.indexOf(u']');
        if (bracket < 0)
            return url;
        hostEnd += bracket + 1;
    } else {
        const qsizetype colon = authority.indexOf(u':');
        hostEnd += colon >= 0 ? colon : authority.size();
    }
    // A home page ("/" or nothing after the host) keeps its full URL.
    if (url.size() - hostEnd < 2)
        return url;
    return url.mid(hostEnd);
}

// The depth is the index: 0 is black, 4 is yellow, and 5 or more, or a negative depth, is gray.
QString DotSitemapWriter::colourForDepth(int depth)
{
    static const char* const words[] = { "black", "brown", "red", "orange", "yellow" };
    if (depth < 0 || depth >= int(std::size(words)))
        return QStringLiteral("gray");
    return QLatin1String(words[depth]);
}

// The reverse of what DotSitemapReader undoes: `a"b` becomes `"a\"b"`. The result is never null,
// even for an empty text, and write() relies on that to tell names already made.
QString DotSitemapWriter::quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

std::optional<QString> DotSitemapWriter::write(const DotSitemapPages& pages, const DotSitemapOptions& options)
{
    const int count = pages.pageCount();
    if (count <= 0) {
        Log::line(1, QStringLiteral("Attempt to generate dot file but no rows in sitemap"));
        return std::nullopt;
    }
    Log::format(3, "appropriate collection has %i", count);

    // Every page's name is quoted once, however many links lead to it.
    std::vector<QString> names(static_cast<size_t>(count));
    // The vector is never resized, so the references handed out stay valid.
    auto nameOf = [&](int index) -> const QString& {
        QString& name = names[size_t(index)];
        if (name.isNull())
            name = quoted(nodeName(pages.url(index)));
        return name;
    };

    QString text = QStringLiteral("digraph ") + quoted(pages.url(0)) + QStringLiteral(" {\r");
    for (int index = 0; index < count; ++index) {
        const int depth = pages.depth(index);
        // Limits the source only: with a limit of 2, pages at depth 1 still give edges to pages at
        // depth 2.
        if (depth >= options.depthLimit)
            continue;
        const QList<int> targets = pages.linkTargets(index);
        for (const int target : targets) {
            if (target < 0 || target >= count)
                continue;
            // Drops links to the same or a lesser depth, and so also a page's links to itself.
            if (options.clean && pages.depth(target) <= depth)
                continue;
            text += nameOf(index);
            text += QLatin1String(" -> ");
            text += nameOf(target);
            if (options.colour)
                text += QLatin1String(" [color=") + colourForDepth(depth) + u']';
            text += QLatin1String(";\r");
        }
    }
    // With no edge written this is still a graph with an empty body, not nullopt.
    text += u'}';
    return text;
}

// QSaveFile replaces the target only on commit(), so after a failed open or a short write a file
// already at `path` keeps its content.
Result<void> DotSitemapWriter::save(const QString& text, const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) == bytes.size() && file.commit())
            return {};
    }
    Log::format(1, "Unsuccessful exporting data to %s\n", qUtf8Printable(path));
    return makeError(ErrorKind::Io, QStringLiteral("%1: %2").arg(path, file.errorString()));
}
