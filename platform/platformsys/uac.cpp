#include "uac.h"

#include <QFileInfo>
#include <QProcess>

#include <logline.h>

bool runElevated(const QString &file, const QString &parameters)
{
    QProcess process;
    process.setProgram(file);
    process.setArguments(QProcess::splitCommand(parameters));
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    LOG_DEBUG() << "Starting: ShellExecuteEx" << file;
    if (!process.startDetached()) {
        LOG_DEBUG() << "Error: ShellExecuteEx failed" << int(process.error());
        return false;
    }
    LOG_DEBUG() << "Started: ShellExecuteEx";
    return true;
}
