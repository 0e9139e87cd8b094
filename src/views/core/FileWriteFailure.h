#pragma once

#include <QString>

class QFileDevice;

/// The readable message of an export file that could not be written, in the three parts the
/// export log lines name: what failed, what the person can do about it and the system's reason,
/// as "<what failed>\nSuggest: <what to do>\nReason: <why>".
class FileWriteFailure {
public:
    /// The message for `file`, which failed to open, write or commit at `path`.
    static QString message(const QString& path, const QFileDevice& file);
    /// The suggestion for the failure of `file` at `path`.
    static QString suggestion(const QString& path, const QFileDevice& file);
};
