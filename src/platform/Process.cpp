/*
 * Runs one helper program, blocks until it ends or its time is up, and turns the outcome into a
 * short text for messages.
 */
#include "platform/Process.h"

#include <QProcess>
#include <QStandardPaths>

QString ProcessOutcome::failureText() const
{
    if (!started)
        return QStringLiteral("could not be started");
    if (timedOut)
        return QStringLiteral("did not finish in time");
    const QString said = QString::fromUtf8(output).trimmed().section(QLatin1Char('\n'), 0, 0);
    // The number goes in before the output, so a "%1" in the program's own text is not taken for a
    // placeholder.
    return said.isEmpty() ? QStringLiteral("exit code %1").arg(exitCode)
                          : QStringLiteral("exit code %1: %2").arg(exitCode).arg(said);
}

ProcessOutcome Process::run(const QString& program, const QStringList& arguments, int timeoutMilliseconds)
{
    ProcessOutcome outcome;
    // QProcess looks a bare name up on the PATH it was started with; a test or a changed
    // environment must be followed, so the lookup happens here.
    const QString executable = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With the null device as input, a program that asks a question reads end of file instead of
    // waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments);
    if (!process.waitForStarted())
        return outcome;
    outcome.started = true;
    if (!process.waitForFinished(timeoutMilliseconds)) {
        outcome.timedOut = true;
        process.kill();
        process.waitForFinished();
        outcome.output = process.readAll();
        return outcome;
    }
    outcome.output = process.readAll();
    // After a crash exitCode() has no meaning, so -1 is stored and ok() stays false.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}
