#pragma once

#include "app/UpdateVersionList.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QObject;

/// Who started a check: the launch-time check or the person asking from the menu.
enum class UpdateCheckTrigger { Automatic, User };

/// What one check found and what the application shows for it.
struct UpdateCheckReport {
    enum class Kind {
        /// An automatic check while automatic checks are off: the server was not asked.
        Skipped,
        /// The list could not be fetched or read; nothing is shown, the reason goes to the log.
        Failed,
        NewerAvailable,
        UpToDate,
    };
    Kind kind = Kind::Failed;
    /// The list read, for NewerAvailable and UpToDate.
    std::optional<UpdateVersionList> list;
    /// Why a check failed, for the log.
    QString failure;
    /// The value "noUpdateAvaliable" holds after the check.
    bool noUpdateAvailable = true;
    /// Whether the update window opens (a newer version found on request).
    bool showsUpdateWindow = false;
    /// Whether the "No update available" alert opens (up to date on request).
    bool showsNoUpdateAlert = false;
};

/// The update check without its window: reading the version list from the update server,
/// comparing the listed version with the running one and deciding what is shown.
class UpdateCheck {
public:
    /// Texts of the alert for an up-to-date check, before localisation.
    static QString alertTitle() { return QStringLiteral("Update check"); }
    static QString alertMessage() { return QStringLiteral("No update available"); }
    static QString alertButton() { return QStringLiteral("OK"); }

    /// Whether the listed version `remote` is greater than `thisVersion`; a version of more than
    /// three parts, or an empty one, is never greater and is never exceeded.
    static bool currentVersionIsHigherThanThisVersion(const QString& remote, const QString& thisVersion);

    /// Whether a check reads the server: an automatic check does not when the stored
    /// "automaticUpdateCheck" is false; a missing value counts as on.
    static bool readsServer(UpdateCheckTrigger trigger, std::optional<bool> storedAutomaticUpdateCheck);

    /// Decides the outcome of a check from the fetched list (or the fetch's failure).
    static UpdateCheckReport decide(
        UpdateCheckTrigger trigger, const Result<QByteArray>& fetchedList, const QString& thisVersion);

    /// Fetches the list at `url` (https, or http on the loopback address for tests) and blocks
    /// until it arrives or fails. Only a whole 200 answer of a small size counts.
    static Result<QByteArray> fetchVersionList(const QString& url, const std::atomic<bool>* cancel = nullptr);

    /// Runs the whole check on a worker thread and hands the report to `done` on the main thread;
    /// `done` is dropped when `context` is gone by then.
    static void checkInBackground(UpdateCheckTrigger trigger, std::optional<bool> storedAutomaticUpdateCheck,
        const QString& url, const QString& thisVersion, QObject* context,
        std::function<void(const UpdateCheckReport&)> done);
};
