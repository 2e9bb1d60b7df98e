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

    // "CHECK" (can to be replaced?), "COPY" (from to to, a new file), "MOVE" (from to to)
    // or "REMOVE" (to); any other operation fails at once.
    bool performFileOperation(const QString &operation, const QString &from, const QString &to);

    // source: the new file; destination: the installed file.
    bool checkFile(const QString &source, const QString &destination);
    // Moves destination to backup, where nothing stands; true when there is nothing to move.
    bool moveAside(const QString &destination, const QString &backup);
    // Copies source to destination, where nothing stands.
    bool install(const QString &source, const QString &destination);
    // Moves the backup back over destination, replacing what stands there.
    bool restore(const QString &backup, const QString &destination);
    // Removes a file, a link or an empty folder.
    bool remove(const QString &path);

private:
    bool perform(const QString &operation, const QString &from, const QString &to, bool replace);
    bool direct(const QString &operation, const QString &from, const QString &to, bool replace) const;
    bool handOff(const QString &operation, const QString &from, const QString &to);

    Copier *copier;
};

#endif
