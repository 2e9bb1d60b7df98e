#ifndef PLATFORMSYS_FILEACCESS_H
#define PLATFORMSYS_FILEACCESS_H

// File operations with the rights of the running program, standing in for the Windows calls
// OpenFile, LockFile, UnlockFile, CloseHandle and MoveFileW.
//
// Tests run with every right, so a seam names paths that these calls treat as beyond the
// user's rights: every operation whose source or target is such a path, or lies below one,
// fails. The seam starts empty; only a caller sets it.

#include <QString>
#include <QStringList>

class FileAccess
{
public:
    FileAccess() = delete;

    // True when the file can be opened for reading and writing and locked whole for this
    // process alone (and the lock has been let go again).
    static bool lockExclusive(const QString &path);
    // Copies a file; fails when the target exists unless overwrite is set, in which case
    // the target is replaced at once or not at all. The copy is written to "<to>.part",
    // flushed to disk and then renamed; neither the source nor the target is read or
    // written through a symbolic link.
    static bool copyFile(const QString &from, const QString &to, bool overwrite = false);
    // Renames a file the way QFile::rename does: fails when the target exists.
    static bool renameFile(const QString &from, const QString &to);
    // Moves a file without ever replacing the target (MoveFileW without flags). A link is
    // moved as the link it is. Both folders are flushed to disk.
    static bool moveFile(const QString &from, const QString &to);
    // Moves a file over its target, replacing it at once; both folders are flushed to disk.
    static bool replaceFile(const QString &from, const QString &to);
    // Removes a file or link (never what a link points to), or an empty folder; the folder
    // that held it is flushed to disk.
    static bool removeFile(const QString &path);
    // True when path names an entry whose folder, with every link in it resolved, is root
    // or lies below it (root's links resolved too), and the entry itself is no link. The
    // entry and its nearest folders need not exist yet; "." and ".." never pass.
    static bool liesWithin(const QString &root, const QString &path);
    // Makes a directory that only this user may enter; fails when the name exists.
    static bool makePrivateDirectory(const QString &path);

    static void setDeniedPaths(const QStringList &paths);
    static QStringList deniedPaths();
    static bool isDenied(const QString &path);
};

#endif
