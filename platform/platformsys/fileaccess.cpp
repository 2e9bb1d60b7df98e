#include "fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DeniedPaths
{
    QMutex mutex;
    QStringList paths;
};
Q_GLOBAL_STATIC(DeniedPaths, denied)

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

void FileAccess::setDeniedPaths(const QStringList &paths)
{
    QStringList cleaned;
    for (const QString &path : paths)
        cleaned.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QMutexLocker lock(&denied->mutex);
    denied->paths = cleaned;
}

QStringList FileAccess::deniedPaths()
{
    QMutexLocker lock(&denied->mutex);
    return denied->paths;
}

bool FileAccess::isDenied(const QString &path)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QMutexLocker lock(&denied->mutex);
    for (const QString &deniedPath : qAsConst(denied->paths)) {
        if (cleaned == deniedPath || cleaned.startsWith(deniedPath + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FileAccess::lockExclusive(const QString &path)
{
    if (isDenied(path))
        return false;
    const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool FileAccess::copyFile(const QString &from, const QString &to, bool overwrite)
{
    if (isDenied(from) || isDenied(to))
        return false;
    if (!overwrite)
        return QFile::copy(from, to);
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = source.read(buffer, sizeof buffer);
        if (read < 0 || (read > 0 && target.write(buffer, read) != read)) {
            target.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
    }
    if (!target.commit())
        return false;
    return QFile::setPermissions(to, source.permissions());
}

bool FileAccess::renameFile(const QString &from, const QString &to)
{
    if (isDenied(from) || isDenied(to))
        return false;
    return QFile::rename(from, to);
}

bool FileAccess::moveFile(const QString &from, const QString &to)
{
    if (isDenied(from) || isDenied(to))
        return false;
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: a hard link fails on an existing name.
    if (::link(native(from).constData(), native(to).constData()) != 0)
        return false;
    ::unlink(native(from).constData());
    return true;
}

bool FileAccess::replaceFile(const QString &from, const QString &to)
{
    if (isDenied(from) || isDenied(to))
        return false;
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool FileAccess::makePrivateDirectory(const QString &path)
{
    return ::mkdir(native(path).constData(), 0700) == 0;
}
