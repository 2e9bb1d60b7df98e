/*
 * Keeps a program to one instance with an flock on a pid file. check derives the file's path from
 * the program path, takes the lock through lockFile and, when it is taken, writes the process id.
 * descriptor and heldPath record the one lock an object holds. release, called first by each
 * method that takes a lock, drops any earlier one. shareWithChild and adopt hand a held lock to a
 * started program through an inherited descriptor.
 */
#include "checkprocess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baseutils.h"
#include "logline.h"

CheckProcess *CheckProcess::createCheckProcess()
{
    return new CheckProcess;
}

CheckProcess::~CheckProcess()
{
    release();
}

QString CheckProcess::pidFilePath(const QString &program)
{
    const QFileInfo info(program);
    // Falls back to the absolute path when canonicalFilePath is empty, as for a file that does not
    // exist.
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath()
                                                                  : info.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The name is the program's file name, "-", the first 12 hex digits of the SHA-1 of its path,
    // and ".pid", so programs of the same name in different folders get different files.
    return BaseUtils::getProfilesDir() + QLatin1Char('/') + info.fileName() + QLatin1Char('-')
        + QString::fromLatin1(digest.left(12)) + QLatin1String(".pid");
}

bool CheckProcess::check(const QStringList &programs)
{
    release();
    // With no program path there is nothing to lock, and the run may go on.
    if (programs.isEmpty() || programs.first().isEmpty())
        return false;
    const QString path = pidFilePath(programs.first());
    QDir().mkpath(QFileInfo(path).absolutePath());
    const Lock lock = lockFile(path);
    // Failed also returns false, so an unusable lock file does not stop the program.
    if (lock != Lock::Taken)
        return lock == Lock::Held;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first keeps digits of a longer old pid from staying behind; a failed write is
    // only logged, and the lock still stands.
    if (::ftruncate(descriptor, 0) != 0 || ::write(descriptor, pid.constData(), size_t(pid.size())) < 0)
        LOG_WARNING() << "!!! Cannot write the pid file" << path;
    return false;
}

CheckProcess::Lock CheckProcess::lockFile(const QString &path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    // A file removed by its holder between our open and our lock is no lock at all: open
    // again until the locked file is the one the name shows.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // O_NOFOLLOW refuses a symbolic link at the name; O_CLOEXEC keeps the descriptor from
        // started programs unless shareWithChild clears it.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            LOG_WARNING() << "!!! Cannot open the lock file" << path << ::strerror(errno);
            return Lock::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // EWOULDBLOCK from a non-blocking flock means another open file holds the lock.
            const bool held = errno == EWOULDBLOCK;
            if (!held)
                LOG_WARNING() << "!!! Cannot lock the file" << path << ::strerror(errno);
            ::close(fd);
            return held ? Lock::Held : Lock::Failed;
        }
        if (namesDescriptor(name, fd)) {
            descriptor = fd;
            heldPath = path;
            return Lock::Taken;
        }
        ::close(fd);
    }
    return Lock::Failed;
}

int CheckProcess::shareWithChild()
{
    if (descriptor >= 0)
        ::fcntl(descriptor, F_SETFD, 0);
    return descriptor;
}

bool CheckProcess::adopt(const QString &path, int fd)
{
    release();
    // flock on an inherited descriptor of the same open file succeeds, while a lock held through
    // another open file makes it fail.
    if (fd < 0 || !namesDescriptor(QFile::encodeName(path), fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    descriptor = fd;
    heldPath = path;
    return true;
}

bool CheckProcess::namesDescriptor(const QByteArray &name, int fd)
{
    struct stat opened {};
    struct stat named {};
    // lstat, not stat, so a link at the name never matches; the same inode and device mean the
    // locked file is the one the name shows now.
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && S_ISREG(named.st_mode)
        && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

void CheckProcess::rmPidFile()
{
    if (descriptor < 0)
        return;
    // Removed while still locked, so that no other process locks a file about to vanish.
    QFile::remove(heldPath);
    release();
}

void CheckProcess::release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    heldPath.clear();
}
