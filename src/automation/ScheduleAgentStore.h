#pragma once

#include "automation/ScheduleAgent.h"
#include "platform/Result.h"

#include <QList>
#include <QString>

#include <optional>

/// The folder of our own that holds the scheduled-scan records, one property-list file per
/// site ("Tarvelin5Scan<id>.plist"). Every file it writes or deletes lies directly in that
/// folder: names are made safe first, and a path from elsewhere is refused.
class ScheduleAgentStore {
public:
    /// One record with the file it was read from.
    struct Entry {
        QString path;
        ScheduleAgent agent;
    };

    /// `folder` empty: `defaultFolder()`.
    explicit ScheduleAgentStore(QString folder = {});

    /// The application data folder + "/agents".
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    /// `text` made fit for a file name and a unit name: letters, digits and "-" stay, every other
    /// character becomes "_" and the hexadecimal bytes of its UTF-8, so distinct texts keep
    /// distinct names and nothing can climb out of a folder. A site id stays as it is.
    static QString safeName(const QString& text);
    /// What every record's file name begins with.
    static constexpr QLatin1String filePrefix { "Tarvelin5Scan" };
    /// "Tarvelin5Scan%1.plist" with the safe form of `idOrName`.
    static QString fileName(const QString& idOrName);
    QString pathFor(const QString& idOrName) const;

    /// The record in the file at `path`; nothing when it cannot be read as one.
    static std::optional<ScheduleAgent> read(const QString& path);

    /// Writes the record of `siteId` atomically, creating the folder when missing.
    Result<void> write(const QString& siteId, const ScheduleAgent& agent) const;

    /// Deletes a file of the folder. Refused (InvalidInput) for a path that is not directly in
    /// the folder; succeeds when the file is not there.
    Result<void> remove(const QString& path) const;

    /// Every record of the folder, in name order: files whose name contains "Tarvelin" and
    /// ".plist" (case-sensitive) that read as a dictionary with a `Label`; others are skipped.
    QList<Entry> list() const;

    /// The first listed record whose label is `label`.
    std::optional<Entry> findByLabel(const QString& label) const;

private:
    QString m_folder;
};
