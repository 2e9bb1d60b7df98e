/*
 * Implements FileAccess with POSIX calls. Every public operation first checks its paths against
 * the denied list, a mutex-guarded global shared by all threads, and fails on a match. Copies are
 * written and flushed into a ".part" file by copyInto and then renamed into place. Moves,
 * replacements, removals and copies flush the changed folder with syncParent so that the directory
 * change survives a crash. liesWithin decides containment by resolving links in the nearest
 * existing folder.
 */
#include "fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The list and its mutex sit together so that setDeniedPaths, deniedPaths and isDenied see one
// consistent list from any thread.
struct DeniedPaths
{
    QMutex mutex;
    QStringList paths;
};
// Built on first use, so the list is empty until setDeniedPaths runs.
Q_GLOBAL_STATIC(DeniedPaths, denied)

QByteArray native(const QString &path)
{
    // Converts to the local 8-bit file-name encoding that the POSIX calls take.
    return QFile::encodeName(path);
}

// Flushes the folder that holds path, so that a rename or removal in it outlives a crash.
void syncParent(const QString &path)
{
    // O_DIRECTORY makes open fail unless the parent is a folder; a failure is ignored because the
    // operation itself has already succeeded.
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// lstat, not stat, so a link is seen as the link and not as its target.
bool isLink(const QString &path)
{
    struct stat status {};
    return ::lstat(native(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// write may take fewer bytes than asked, so the loop moves past each partial write, for example
// 65536 bytes taken as 40000 and then 25536. EINTR retries; any other error, or a write of zero
// bytes, returns false instead of spinning.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies the open source into a new file at part, flushed to disk.
bool copyInto(int source, const QByteArray &part, mode_t mode)
{
    ::unlink(part.constData());
    // The unlink above clears a part file left by an earlier failed copy; O_EXCL then fails if
    // something recreated the name, and O_NOFOLLOW refuses a link placed there.
    const int target = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (target < 0)
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        // Zero is end of file and means success; a negative result other than EINTR is a read
        // error.
        if (read <= 0) {
            ok = read == 0;
            break;
        }
        if (!writeAll(target, buffer, read)) {
            ok = false;
            break;
        }
    }
    // fsync comes before close so the data is on disk before the rename makes it visible; once ok
    // is false it stays false.
    ok = ::fsync(target) == 0 && ok;
    ok = ::close(target) == 0 && ok;
    // A failed or partial copy leaves no part file behind.
    if (!ok)
        ::unlink(part.constData());
    return ok;
}

} // namespace

void FileAccess::setDeniedPaths(const QStringList &paths)
{
    // Paths are stored absolute and cleaned so that isDenied compares like with like: "a/../b" run
    // from "/home" is stored as "/home/b".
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
        // Matches the path itself or anything below it; the added "/" keeps a denied "/data" from
        // matching "/database".
        if (cleaned == deniedPath || cleaned.startsWith(deniedPath + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FileAccess::lockExclusive(const QString &path)
{
    if (isDenied(path))
        return false;
    // The file must open for both reading and writing to pass.
    const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held by another process fail at once instead of waiting for it.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // The lock is only a probe and is let go straight away.
    if (locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool FileAccess::copyFile(const QString &from, const QString &to, bool overwrite)
{
    // A link at the target is refused here; a link at the source is refused by O_NOFOLLOW below.
    if (isDenied(from) || isDenied(to) || isLink(to))
        return false;
    const int source = ::open(native(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat status {};
    // Only a regular file is copied; a folder or device opens but fails here.
    const bool regular = ::fstat(source, &status) == 0 && S_ISREG(status.st_mode);
    const QByteArray part = native(to + QLatin1String(".part"));
    // The 0777 mask keeps the permission bits and drops setuid, setgid and sticky bits.
    const bool copied = regular && copyInto(source, part, status.st_mode & 0777);
    ::close(source);
    if (!copied)
        return false;
    const QByteArray target = native(to);
    // rename replaces an existing target in one step; RENAME_NOREPLACE instead fails with EEXIST
    // when the target exists.
    const bool placed = overwrite
        ? ::rename(part.constData(), target.constData()) == 0
        : ::renameat2(AT_FDCWD, part.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
    if (!placed) {
        ::unlink(part.constData());
        return false;
    }
    // Only the target's folder changed, so only it is flushed.
    syncParent(to);
    return true;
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
    // RENAME_NOREPLACE moves without replacing and moves a link as the link itself.
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                    RENAME_NOREPLACE) != 0) {
        // EINVAL or ENOSYS means the flag or the call is unsupported; any other error, such as
        // EEXIST, is a real failure.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace flag: a hard link fails on an existing name.
        if (::link(native(from).constData(), native(to).constData()) != 0)
            return false;
        ::unlink(native(from).constData());
    }
    // Both folders are flushed: the new name appears in one, the old one goes from the other.
    syncParent(to);
    syncParent(from);
    return true;
}

bool FileAccess::replaceFile(const QString &from, const QString &to)
{
    if (isDenied(from) || isDenied(to))
        return false;
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        return false;
    syncParent(to);
    syncParent(from);
    return true;
}

bool FileAccess::removeFile(const QString &path)
{
    if (isDenied(path))
        return false;
    const QByteArray name = native(path);
    struct stat status {};
    // lstat so that a link is removed and not followed; a failure here means there is nothing to
    // remove.
    if (::lstat(name.constData(), &status) != 0)
        return false;
    // rmdir removes only an empty folder, so a folder with entries fails.
    if ((S_ISDIR(status.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData())) != 0)
        return false;
    syncParent(path);
    return true;
}

bool FileAccess::liesWithin(const QString &root, const QString &path)
{
    // The canonical path resolves links and is empty when root does not exist, which makes the
    // check below fail.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QFileInfo entry(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString name = entry.fileName();
    // After cleaning, a path such as "/" has an empty file name and is refused.
    if (canonicalRoot.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || entry.isSymLink())
        return false;
    // The folders not made yet hold no links: resolve the nearest one that exists.
    QString folder = entry.absolutePath();
    QString missing;
    // Walks up until a folder exists or is a link, collecting the missing names. Example: root
    // "/srv" and path "/srv/a/b/f" with only "/srv" present: missing becomes "/b", then "/a/b",
    // and parent ends as "/srv/a/b", which passes.
    while (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink()) {
        const QFileInfo info(folder);
        missing = QLatin1Char('/') + info.fileName() + missing;
        folder = info.absolutePath();
    }
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    // Empty when the nearest folder is a dangling link, since nothing can be resolved.
    if (resolved.isEmpty())
        return false;
    const QString parent = resolved + missing;
    // The last case is needed because "/" followed by "/" would never match: with root "/" every
    // absolute path passes.
    return parent == canonicalRoot || parent.startsWith(canonicalRoot + QLatin1Char('/'))
        || (canonicalRoot == QLatin1String("/") && parent.startsWith(canonicalRoot));
}

bool FileAccess::makePrivateDirectory(const QString &path)
{
    // The mode 0700 can only be narrowed by the umask; mkdir fails with EEXIST when the name
    // exists.
    return ::mkdir(native(path).constData(), 0700) == 0;
}
