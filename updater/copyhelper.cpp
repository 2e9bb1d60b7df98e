/*
 * Carries out the install side's file operations as four commands. perform tries each one directly
 * through FileAccess and, only when that fails, starts the elevated installer through the Copier
 * and sends it the same command. checkFile and moveAside count a path where nothing stands, not
 * even a dangling link, as already done. restore alone replaces what stands at its target.
 */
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
const QLatin1String Remove("REMOVE");

// lstat's view: a link is there even when what it points to is not.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

CopyHelper::CopyHelper(Copier *copier)
    : copier(copier)
{
}

bool CopyHelper::performFileOperation(const QString &operation, const QString &from, const QString &to)
{
    return perform(operation, from, to, false);
}

bool CopyHelper::perform(const QString &operation, const QString &from, const QString &to, bool replace)
{
    LOG_DEBUG() << "Starting operation" << operation << "," << from << "," << to;
    // Any other command fails before either route is tried, so nothing unknown reaches the
    // installer.
    if (operation != Check && operation != Copy && operation != Move && operation != Remove)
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
        return replace ? FileAccess::replaceFile(from, to) : FileAccess::moveFile(from, to);
    if (operation == Remove)
        return FileAccess::removeFile(to);
    // CHECK first tries an exclusive lock on the installed file; when that is refused, the rename
    // probe below decides.
    if (FileAccess::lockExclusive(to))
        return true;
    // A missing file cannot be probed, so false here hands the check to the installer.
    if (!QFile::exists(to))
        return false;
    // Not to be locked: a file that can still be renamed away can be replaced.
    const QString probe = to + QLatin1String(".bak");
    // The probe renames to "<to>.bak" and straight back; the first rename alone decides the
    // answer.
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
    // The destination's folder is made first, so a COPY into a folder that does not exist yet has
    // somewhere to land.
    QDir(QStringLiteral(".")).mkpath(QFileInfo(to).absolutePath());
    LOG_DEBUG() << "Starging process";
    copier->startInstaller();
    // startInstaller returns nothing, so whether the installer runs is read back before any
    // exchange.
    if (!copier->isInstallerStarted()) {
        LOG_DEBUG() << "Cannot start process";
        return false;
    }
    LOG_DEBUG() << "Process started";
    return copier->exchange(operation, from, to);
}

bool CopyHelper::checkFile(const QString &source, const QString &destination)
{
    if (!present(destination))
        return true;
    return perform(Check, source, destination, false);
}

bool CopyHelper::moveAside(const QString &destination, const QString &backup)
{
    if (!present(destination))
        return true;
    return perform(Move, destination, backup, false);
}

bool CopyHelper::install(const QString &source, const QString &destination)
{
    return perform(Copy, source, destination, false);
}

bool CopyHelper::restore(const QString &backup, const QString &destination)
{
    return perform(Move, backup, destination, true);
}

bool CopyHelper::remove(const QString &path)
{
    return perform(Remove, QString(), path, false);
}
