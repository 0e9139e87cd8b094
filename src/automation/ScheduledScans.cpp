/*
 * Turns a site's schedule settings into a running timer and takes it away again. `confirm` checks
 * the fields, writes the settings copy, then the record that points to it, and last replaces the
 * timer. Loading reads the record back from the store, so it must be on disk first; unloading does
 * nothing once the file is gone, so a timer is stopped before its record is deleted.
 * `deleteAgentWithLabel` keeps the same order for a record found by its label.
 */
#include "automation/ScheduledScans.h"

#include "automation/ScheduleRequest.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "sites/KstvSiteSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

Error cannotBeMade(const QString& why)
{
    return makeError(ErrorKind::InvalidInput, QStringLiteral("The schedule cannot be made: %1").arg(why));
}

TimerJob jobOf(const ScheduleAgent& agent)
{
    TimerJob job;
    // The name comes from the id in the record's label, just as in `unloadAgentAt`, so loading and
    // unloading reach the same job.
    job.name = ScheduledScans::jobName(agent.siteId());
    job.description = QStringLiteral("Tarvelin scheduled scan %1").arg(agent.siteId());
    job.command = agent.programArguments;
    job.when = agent.interval.value_or(CalendarInterval {});
    return job;
}

} // namespace

// With an empty `program`, the `QCoreApplication` object must already exist, since the
// executable's path is asked from it.
ScheduledScans::ScheduledScans(ScheduleAgentStore store, QString program)
    : m_store(std::move(store))
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
}

QString ScheduledScans::settingsCopyPath(const QString& siteId)
{
    return QDir(AppPaths::dataFolder())
        .filePath(ScheduleAgentStore::filePrefix + ScheduleAgentStore::safeName(siteId) + QLatin1String(".zurorararo"));
}

QString ScheduledScans::jobName(const QString& siteId) { return jobPrefix + ScheduleAgentStore::safeName(siteId); }

Result<QString> ScheduledScans::writeSettingsCopy(const QVariantMap& site)
{
    const QString id = KstvSiteSettings::idOf(site);
    if (id.isEmpty())
        return cannotBeMade(QStringLiteral("no site is selected"));
    if (const Result<QString> folder = AppPaths::ensureDataFolder(); !folder.ok())
        return folder.error();
    // The password keys are taken out of a separate map; the caller's dictionary keeps them.
    QVariantMap copy = site;
    for (const QString& key : KstvSiteSettings::passwordKeys())
        copy.remove(key);
    // Serialised before the file is opened, so a value that cannot be stored leaves the previous
    // copy untouched.
    const Result<QByteArray> bytes = PropertyList::serialize(copy, PropertyList::Format::Xml);
    if (!bytes.ok())
        return bytes.error();
    const QString path = settingsCopyPath(id);
    // `QSaveFile` writes to a temporary file and replaces the old copy only in `commit()`. The
    // steps below stop at the first failure, and the uncommitted file is then discarded, so the
    // last complete copy stays.
    QSaveFile file(path);
    // The mode is set on the file being written, before it takes the copy's name, so the copy
    // is never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0
        || file.write(bytes.value()) != bytes.value().size() || !file.commit()) {
        Log::line(1, QStringLiteral("error writing settings file to %1").arg(path));
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    Log::line(2, QStringLiteral("success writing settings file to %1").arg(path));
    return path;
}

Result<QString> ScheduledScans::confirm(const QVariantMap& site) const
{
    const QString id = KstvSiteSettings::idOf(site);
    if (id.isEmpty())
        return cannotBeMade(QStringLiteral("no site is selected"));
    const QString siteName = site.value(QStringLiteral("name")).toString();
    const ScheduleRequest request = ScheduleRequest::fromSettings(site);

    if (request.isNone()) {
        // Must come before the removal: without the record file the unload would return early and
        // leave the timer running. Both results are looked at only afterwards, so a failed unload
        // does not keep the record from being deleted.
        const Result<void> unloaded = unloadAgentWithId(id);
        const Result<void> removed = m_store.remove(m_store.pathFor(id));
        removeOlderRecord(siteName);
        if (!unloaded.ok())
            return unloaded.error();
        if (!removed.ok())
            return removed.error();
        return QString();
    }

    // Every field is checked before anything is written, so a refused schedule leaves the last
    // good one running.
    const Result<CalendarInterval> when = request.interval();
    if (!when.ok())
        return when.error();
    const Result<QString> copy = writeSettingsCopy(site);
    if (!copy.ok())
        return copy.error();
    // The record carries the path of the settings copy, which is why the copy is written first.
    const ScheduleAgent agent = ScheduleAgent::forSite(id, m_program, copy.value(), when.value());
    const Result<void> written = m_store.write(id, agent);
    Result<void> loaded;
    if (written.ok()) {
        Log::line(0, QStringLiteral("unloading our agent in case"));
        // The record on disk is already the new one, but the job name depends only on the site id,
        // so this still stops the timer of the previous schedule. If it fails, the new timer is
        // not loaded and the error is returned.
        loaded = unloadAgentWithId(id);
        if (loaded.ok()) {
            Log::line(0, QStringLiteral("and launching our agent"));
            loaded = loadAgent(id);
        }
    } else {
        Log::line(1, QStringLiteral("error writing agent file to %1").arg(m_store.pathFor(id)));
    }
    removeOlderRecord(siteName);
    if (!written.ok())
        return written.error();
    if (!loaded.ok())
        return loaded.error();
    return copy.value();
}

void ScheduledScans::removeOlderRecord(const QString& siteName) const
{
    // Records named after the site's name came before ids; the site's own record is kept even
    // when its name looks like an id.
    if (siteName.isEmpty() || KstvSiteSettings::isSiteIdForm(siteName))
        return;
    // A site called "My Site" had the file "Tarvelin5ScanMy_20Site.plist".
    const QString older = m_store.pathFor(siteName);
    Log::line(0, QStringLiteral("attempting to remove %1 (v5 name) if it exists").arg(older));
    if (!QFileInfo::exists(older)) {
        Log::line(0, QStringLiteral("it doesn't"));
        return;
    }
    Log::line(0, QStringLiteral("it does"));
    // Failures here are only logged, so trouble with an old record does not make `confirm` report
    // that the new schedule failed. The file is removed even when its timer could not be stopped.
    if (const Result<void> unloaded = unloadAgentAt(older); !unloaded.ok())
        Log::line(1, unloaded.error().message);
    if (const Result<void> removed = m_store.remove(older); !removed.ok())
        Log::line(1, removed.error().message);
}

Result<void> ScheduledScans::loadAgent(const QString& siteId) const
{
    const QString path = m_store.pathFor(siteId);
    if (!QFileInfo::exists(path))
        return {};
    // The job is built from what the store holds, not from values in memory. A missing record is
    // no error, but one that exists and cannot be read is.
    const std::optional<ScheduleAgent> agent = ScheduleAgentStore::read(path);
    if (!agent)
        return makeError(ErrorKind::Io, QStringLiteral("The schedule record %1 cannot be read").arg(path));
    const Result<void> loaded = Scheduler::load(jobOf(*agent));
    Log::line(2, QStringLiteral("load launchagent exit code: %1").arg(loaded.ok() ? 0 : 1));
    return loaded;
}

Result<void> ScheduledScans::unloadAgentWithId(const QString& siteId) const
{
    return unloadAgentAt(m_store.pathFor(siteId));
}

Result<void> ScheduledScans::unloadAgentAt(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return {};
    const std::optional<ScheduleAgent> agent = ScheduleAgentStore::read(path);
    // A record that cannot be read still had the site's job, named after the file.
    QString name = QFileInfo(path).completeBaseName();
    // The name is safe already: made into a job name as it stands, not made safe twice.
    if (name.startsWith(ScheduleAgentStore::filePrefix))
        name = name.mid(ScheduleAgentStore::filePrefix.size());
    // A readable record gives the name through its label. Otherwise it comes from the file:
    // "Tarvelin5ScanMy_20Site.plist" gives "tarvelin-scan-My_20Site"; escaping it again would give
    // "My_5f20Site", a job that does not exist.
    const Result<void> unloaded = Scheduler::unload(agent ? jobName(agent->siteId()) : jobPrefix + name);
    Log::line(2, QStringLiteral("unload launchagent exit code: %1").arg(unloaded.ok() ? 0 : 1));
    return unloaded;
}

Result<void> ScheduledScans::deleteAgentWithLabel(const QString& label) const
{
    const std::optional<ScheduleAgentStore::Entry> entry = m_store.findByLabel(label);
    if (!entry)
        return {};
    Log::line(0, QStringLiteral("found the agent we want at %1").arg(entry->path));
    // The result is held back so that the record is deleted even when the timer could not be
    // stopped. A failed deletion is reported in preference to it, because the person then has a
    // file to remove by hand.
    const Result<void> unloaded = unloadAgentAt(entry->path);
    if (const Result<void> removed = m_store.remove(entry->path); !removed.ok())
        return makeError(ErrorKind::Io,
            QStringLiteral("Error while trying to remove agent file. Try removing it manually from %1")
                .arg(m_store.folder()));
    return unloaded;
}

QString ScheduledScans::settingsCopyToClear(const ScheduleAgent& agent)
{
    const QString path = agent.settingsCopyPath();
    // A copy that has since been deleted gives "", so the caller can tell that there is no site to
    // clear.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}
