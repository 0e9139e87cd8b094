#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// How a program run by `Process::run` ended.
struct ProcessOutcome {
    /// False when the program could not be started at all (not found, not executable).
    bool started = false;
    bool timedOut = false;
    /// The exit status; meaningful when the program started and exited by itself.
    int exitCode = -1;
    /// What the program wrote, standard output and standard error together.
    QByteArray output;

    bool ok() const { return started && !timedOut && exitCode == 0; }
    /// "exit code 1: <first line of output>", "could not be started" or "did not finish in time".
    QString failureText() const;
};

/// Runs a helper program of the system and waits for it. The arguments go to the program as a
/// list, never through a shell, so no text in them is ever interpreted. A program name without
/// a slash is looked up on PATH at each call.
class Process {
public:
    static ProcessOutcome run(const QString& program, const QStringList& arguments, int timeoutMilliseconds = 30'000);
};
