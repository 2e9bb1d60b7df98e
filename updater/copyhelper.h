#ifndef UPDATER_COPYHELPER_H
#define UPDATER_COPYHELPER_H

// The file operations of the install side: each is tried with the program's own rights
// first and handed to the elevated installer when that fails.

#include <QString>

class Copier;

class CopyHelper
{
public:
    explicit CopyHelper(Copier *copier);

    // "CHECK" (can to be replaced?), "COPY" (from to to) or "MOVE" (from to to); any other
    // operation fails at once.
    bool performFileOperation(const QString &operation, const QString &from, const QString &to);

    // source: the new file; destination: the installed file; the backup of destination is
    // source with ".bak" appended.
    bool checkFile(const QString &source, const QString &destination);
    bool replaceFile(const QString &source, const QString &destination);
    bool moveToBackup(const QString &source, const QString &destination);
    // Moves the backup back over destination, replacing what stands there.
    bool restoreBackup(const QString &source, const QString &destination);

    static QString backupOf(const QString &source);

private:
    bool perform(const QString &operation, const QString &from, const QString &to, bool replace);
    bool direct(const QString &operation, const QString &from, const QString &to, bool replace) const;
    bool handOff(const QString &operation, const QString &from, const QString &to);

    Copier *copier;
};

#endif
