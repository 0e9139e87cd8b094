#pragma once

#include "automation/ScheduleAgentStore.h"
#include "platform/Result.h"

#include <QString>
#include <QVariantMap>

/// Scans at calendar times. A schedule has three places: the schedule keys in the site's
/// settings, the scheduled settings copy (what the scan will use) and the record with its timer
/// (when it runs). This class keeps the last two; the site manager keeps the keys.
///
/// A record's timer runs our program with the settings copy, which the application opens as a
/// settings file and scans with the end-of-scan actions. Everything here runs on the calling
/// thread and waits for `systemctl`.
class ScheduledScans {
public:
    /// `program` empty: this application's own executable.
    explicit ScheduledScans(ScheduleAgentStore store = ScheduleAgentStore(), QString program = {});

    const ScheduleAgentStore& store() const { return m_store; }

    /// The scheduled settings copy of a site: "Tarvelin5Scan<id>.zurorararo" at the top of the
    /// application data folder.
    static QString settingsCopyPath(const QString& siteId);
    /// The base name of a site's timer and service units.
    static QString jobName(const QString& siteId);
    /// What every job name begins with.
    static constexpr QLatin1String jobPrefix { "tarvelin-scan-" };

    /// Writes the site's dictionary as its scheduled settings copy, atomically, readable by the
    /// user only and without any password key; answers the path.
    static Result<QString> writeSettingsCopy(const QVariantMap& site);

    /// The confirm action of the schedule controls for `site` (its stored dictionary, schedule
    /// keys written back from the form). For a weekly or monthly schedule: checks the fields,
    /// writes the settings copy and the record, then unloads and loads the record's timer (so a
    /// changed time takes effect at once); a record named after the site's name by an older
    /// version is deleted. For none: unloads the timer and deletes the record (and the older
    /// one); the copy stays. Answers the copy's path ("" for none), or an error that says why
    /// the schedule could not be made or which `systemctl` call failed.
    Result<QString> confirm(const QVariantMap& site) const;

    /// Writes and starts the timer of the site's record; nothing when there is no record.
    Result<void> loadAgent(const QString& siteId) const;
    /// Stops and removes the timer of the site's record; nothing when there is no record.
    Result<void> unloadAgentWithId(const QString& siteId) const;

    /// The schedule tool's delete, after the site behind the record has been cleared: finds the
    /// first record in our folder with `label`, stops and removes its timer and deletes the
    /// file. Nothing when no record has the label. Error texts are for the person.
    Result<void> deleteAgentWithLabel(const QString& label) const;

    /// The settings copy whose site the tool's delete clears first: the record's
    /// `ProgramArguments`[1] when it names an existing file, else "".
    static QString settingsCopyToClear(const ScheduleAgent& agent);

private:
    Result<void> unloadAgentAt(const QString& path) const;
    void removeOlderRecord(const QString& siteName) const;

    ScheduleAgentStore m_store;
    QString m_program;
};
