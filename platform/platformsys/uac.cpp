/*
 * Starts a program as a detached QProcess and tells whether it still runs by reading its state
 * from the Linux /proc file system.
 */
#include "uac.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <logline.h>

bool runElevated(const QString &file, const QStringList &arguments, qint64 *pid)
{
    QProcess process;
    process.setProgram(file);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    // The child reads end of file at once instead of the caller's input.
    process.setStandardInputFile(QProcess::nullDevice());
    LOG_DEBUG() << "Starting: ShellExecuteEx" << file;
    if (!process.startDetached(pid)) {
        LOG_DEBUG() << "Error: ShellExecuteEx failed" << int(process.error());
        return false;
    }
    LOG_DEBUG() << "Started: ShellExecuteEx";
    return true;
}

bool isElevatedRunning(qint64 pid)
{
    // A detached process is nobody's child: once it ends it is gone, or a zombie where no
    // one reaps it.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    // A stat line reads like "1234 (my app) S 1 …": the state is two characters after the last
    // ")", found from the end because the name may itself hold ")". A line too short for that
    // counts as not running.
    const int end = line.lastIndexOf(')');
    const char state = end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 'X';
    return state != 'Z' && state != 'X';
}
