#pragma once

#include <QString>

class Defaults;

/// Diagnostic lines gated by the user default "verbosity": a line of level n is written when the
/// verbosity is at least n; level 0 lines are always written. Lines go to standard error and to
/// the log file. Callers never pass a password or a setting's value.
class Log {
public:
    /// Writes the line when `level` passes the gate.
    static void line(int level, const QString& text);
    /// printf-style; the format is checked by the compiler.
    static void format(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// Whether a line of `level` would be written (cheap: use it before building costly text).
    static bool enabled(int level);
    /// The current "verbosity" (cached; follows changes of the default).
    static int verbosity();

    /// The defaults the verbosity is read from (default: `Defaults::shared()`); null restores that.
    static void setDefaults(Defaults* defaults);
    /// The log file (default: application data folder + "/Tarvelin.log"); empty: no file.
    static void setFilePath(const QString& path);
    static QString filePath();
    static void setStandardErrorEnabled(bool on);

    /// Routes qDebug/qInfo/qWarning/qCritical through the log (debug at level 2, info at 1,
    /// warnings and worse at 0).
    static void installMessageHandler();
};
