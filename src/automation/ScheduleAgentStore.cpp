/*
 * Keeps schedule records as property-list files directly inside one folder. An id or a name goes
 * through `safeName` and `fileName` to become a path; `write` stores a record there, and `read`
 * turns a file back into a record. `list` reads the matching files in name order and `findByLabel`
 * searches its result. The folder path is the only state kept, so each listing goes to the disk
 * again.
 */
#include "automation/ScheduleAgentStore.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ScheduleAgentStore::ScheduleAgentStore(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

QString ScheduleAgentStore::defaultFolder() { return AppPaths::dataFolder() + QStringLiteral("/agents"); }

QString ScheduleAgentStore::safeName(const QString& text)
{
    QString safe;
    // Escaping works on bytes, so one character can give several groups: "é" becomes "_c3_a9" and
    // "a b" becomes "a_20b". The underscore is escaped too, as "_5f"; otherwise the text "a_20b"
    // would get the same name as "a b".
    const QByteArray utf8 = text.toUtf8();
    for (const char byte : utf8) {
        // `char` may be signed, so without this cast a byte above 0x7f could turn negative and not
        // print as two hexadecimal digits.
        const uchar value = uchar(byte);
        if ((value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z')
            || value == '-') {
            safe += QLatin1Char(char(value));
            continue;
        }
        safe += QStringLiteral("_%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return safe;
}

QString ScheduleAgentStore::fileName(const QString& idOrName)
{
    return filePrefix + safeName(idOrName) + QLatin1String(".plist");
}

QString ScheduleAgentStore::pathFor(const QString& idOrName) const
{
    return QDir(m_folder).filePath(fileName(idOrName));
}

std::optional<ScheduleAgent> ScheduleAgentStore::read(const QString& path)
{
    const Result<QVariant> read = PropertyList::readFile(path);
    // A property list may have another type at its root, such as an array; only a dictionary can
    // hold a record.
    if (!read.ok() || read.value().metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return ScheduleAgent::fromPropertyList(read.value().toMap());
}

Result<void> ScheduleAgentStore::write(const QString& siteId, const ScheduleAgent& agent) const
{
    if (const Result<QString> made = AppPaths::ensureFolder(m_folder); !made.ok())
        return made.error();
    return PropertyList::writeFile(pathFor(siteId), agent.toPropertyList(), PropertyList::Format::Xml);
}

Result<void> ScheduleAgentStore::remove(const QString& path) const
{
    const QFileInfo file(path);
    // Compared as written and as resolved, so neither ".." nor a linked folder leads out.
    const QString folder = QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath());
    const QString parent = QDir::cleanPath(file.absolutePath());
    // The canonical path is empty when the folder does not exist. Both sides are then empty and
    // equal, so a record of a missing folder gets as far as the existence test and counts as
    // removed.
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolvedParent = QFileInfo(parent).canonicalFilePath();
    if (parent != folder || resolvedParent != resolvedFolder || file.fileName().isEmpty()
        || file.fileName().startsWith(QLatin1Char('.')) || file.isDir())
        return makeError(
            ErrorKind::InvalidInput, QStringLiteral("%1 is not a schedule record of %2").arg(path, m_folder));
    // `exists()` follows links, so a link whose target is gone reports false; the second test lets
    // such a link still be deleted.
    if (!file.exists() && !file.isSymLink())
        return {};
    QFile record(path);
    if (!record.remove())
        return makeError(ErrorKind::Io, QStringLiteral("cannot remove %1: %2").arg(path, record.errorString()));
    return {};
}

QList<ScheduleAgentStore::Entry> ScheduleAgentStore::list() const
{
    QList<Entry> entries;
    const QDir folder(m_folder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!name.contains(QLatin1String("Tarvelin")) || !name.contains(QLatin1String(".plist")))
            continue;
        const std::optional<ScheduleAgent> agent = read(folder.filePath(name));
        if (!agent)
            continue;
        Log::line(0, QStringLiteral("schedule record %1 has label %2").arg(name, agent->label));
        entries.append({ folder.filePath(name), *agent });
    }
    return entries;
}

std::optional<ScheduleAgentStore::Entry> ScheduleAgentStore::findByLabel(const QString& label) const
{
    // The comparison is exact and case-sensitive. When several records share a label, the first
    // file name in order wins.
    for (const Entry& entry : list()) {
        if (entry.agent.label == label)
            return entry;
    }
    return std::nullopt;
}
