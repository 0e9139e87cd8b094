#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

/// The version list the update server publishes: a property-list dictionary naming the newest
/// version, where its release notes and its download lie, and its release date.
///
/// The bytes come from the network and are read as hostile: anything that is not a dictionary of
/// the four texts, with a usable version and http(s) addresses, is refused with a message saying
/// what is wrong.
struct UpdateVersionList {
    /// "currentversion": dotted major, minor and optional patch.
    QString currentVersion;
    /// "newinthisversionurl"
    QString newInThisVersionUrl;
    /// "releasedate", shown as it stands.
    QString releaseDate;
    /// "downloadurl"; its last path component names the saved file.
    QString downloadUrl;

    static Result<UpdateVersionList> parse(const QByteArray& bytes);
};
