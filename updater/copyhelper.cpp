#include "copyhelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fileaccess.h>
#include <logline.h>

#include "copier.h"

namespace {

const QLatin1String Check("CHECK");
const QLatin1String Copy("COPY");
const QLatin1String Move("MOVE");

} // namespace

CopyHelper::CopyHelper(Copier *copier)
    : copier(copier)
{
}

QString CopyHelper::backupOf(const QString &source)
{
    return source + QLatin1String(".bak");
}

bool CopyHelper::performFileOperation(const QString &operation, const QString &from, const QString &to)
{
    return perform(operation, from, to, false);
}

bool CopyHelper::perform(const QString &operation, const QString &from, const QString &to, bool replace)
{
    LOG_DEBUG() << "Starting operation" << operation << "," << from << "," << to;
    if (operation != Check && operation != Copy && operation != Move)
        return false;
    if (direct(operation, from, to, replace))
        return true;
    return handOff(operation, from, to);
}

bool CopyHelper::direct(const QString &operation, const QString &from, const QString &to, bool replace) const
{
    if (operation == Copy)
        return FileAccess::copyFile(from, to);
    if (operation == Move)
        return replace ? FileAccess::replaceFile(from, to) : FileAccess::renameFile(from, to);
    if (FileAccess::lockExclusive(to))
        return true;
    if (!QFile::exists(to))
        return false;
    // Not to be locked: a file that can still be renamed away can be replaced.
    const QString probe = to + QLatin1String(".bak");
    if (FileAccess::renameFile(to, probe)) {
        FileAccess::renameFile(probe, to);
        return true;
    }
    if (FileAccess::moveFile(to, probe)) {
        FileAccess::moveFile(probe, to);
        return true;
    }
    return false;
}

bool CopyHelper::handOff(const QString &operation, const QString &from, const QString &to)
{
    QDir(QStringLiteral(".")).mkpath(QFileInfo(to).absolutePath());
    LOG_DEBUG() << "Starging process";
    copier->startInstaller();
    if (!copier->isInstallerStarted()) {
        LOG_DEBUG() << "Cannot start process";
        return false;
    }
    LOG_DEBUG() << "Process started";
    return copier->exchange(operation, from, to);
}

bool CopyHelper::checkFile(const QString &source, const QString &destination)
{
    if (!QFile::exists(destination))
        return true;
    return perform(Check, source, destination, false);
}

bool CopyHelper::moveToBackup(const QString &source, const QString &destination)
{
    if (!QFile::exists(destination))
        return true;
    return perform(Move, destination, backupOf(source), false);
}

bool CopyHelper::replaceFile(const QString &source, const QString &destination)
{
    if (QFile::exists(destination) && !perform(Move, destination, backupOf(source), false))
        return false;
    if (perform(Copy, source, destination, false))
        return true;
    restoreBackup(source, destination);
    return false;
}

bool CopyHelper::restoreBackup(const QString &source, const QString &destination)
{
    const QString backup = backupOf(source);
    if (!QFile::exists(backup))
        return true;
    return perform(Move, backup, destination, true);
}
