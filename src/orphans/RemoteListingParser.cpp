#include "orphans/RemoteListingParser.h"

#include <QRegularExpression>

namespace {

// The long format (the POSIX "ls -l" layout FTP servers copy): type and permission letters,
// links, owner, group, size, a date of month, day and time or year, then the name, which may
// hold spaces. Columns are padded with runs of spaces, and some servers leave out the group, so
// the date is what anchors the name: everything after the single space that follows it.
const QRegularExpression& longFormatEntry()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([-dlbcps])\\S{9}\\S*\\s.*?\\s"
                       "(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4})"
                       " (.+)$"));
    return pattern;
}

// The path extension: what follows the last dot, none for a name that starts with its only dot.
QStringView extensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QStringView() : name.mid(dot + 1);
}

} // namespace

QString RemoteListingParser::entryName(QStringView line, QChar* type)
{
    const QRegularExpressionMatch match = longFormatEntry().match(line.toString());
    if (!match.hasMatch())
        return {};
    const QChar letter = match.capturedView(1).front();
    if (type)
        *type = letter;
    QString name = match.captured(2);
    // A link names itself, then " -> " and its target; the site serves it by its own name.
    if (letter == u'l') {
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            name.truncate(arrow);
    }
    return name;
}

RemoteListingEntries RemoteListingParser::parse(const QByteArray& listing, const QSet<QString>& extensions)
{
    RemoteListingEntries entries;
    // File names on FTP servers are bytes; UTF-8 is what servers that speak RFC 2640 send, and
    // what every other name in the system is.
    const QString text = QString::fromUtf8(listing);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QChar type;
        const QString name = entryName(line, &type);
        // A name is one path segment: a server that answers with a path or the folder itself
        // must not lead the walk out of the listed tree.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
            continue;
        if (type == u'd') {
            entries.directories.append(name);
            continue;
        }
        if ((type == u'-' || type == u'l') && extensions.contains(extensionOf(name).toString()))
            entries.files.append(name);
    }
    return entries;
}
