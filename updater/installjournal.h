#ifndef UPDATER_INSTALLJOURNAL_H
#define UPDATER_INSTALLJOURNAL_H

// The record that makes an installation all or nothing: before the first change it lists
// every file the installation touches; the old versions wait beside the installation until
// the record is closed, and a record found open is undone.

#include <QList>
#include <QString>

#include <functional>

class CopyHelper;

class InstallJournal
{
public:
    struct Entry
    {
        // Relative to the installation, "/" separated.
        QString name;
        // An old version stood there when the record was written.
        bool existed = false;
        // How many of the folders that hold a new file did not exist then, innermost first.
        int madeFolders = 0;
    };

    // installation: the folder the update changes; updateFolder: where the record is made
    // before it is put beside the installation.
    InstallJournal(const QString &installation, const QString &updateFolder, CopyHelper &operations);

    // The folder beside the installed files that holds the record and the old versions.
    static QString folderName();
    QString folder() const;
    // Where the old version of the entry at index waits.
    QString backupOf(int index) const;
    // Writes the record, flushed to disk, where none is open.
    bool open(const QList<Entry> &entries);
    // The installation is complete: the record goes first, then the old versions.
    bool close();
    // Puts back every old version an open record names and removes every new file, newest
    // first, then closes the record; without an open record only leftovers go. True when
    // nothing of an update is left.
    bool repair();

    // Called with "journal", "move <n>", "copy <n>" and "restore <n>" as each step is done.
    static void setStepObserver(const std::function<void(const QString &)> &observer);
    static void stepDone(const QString &step);

private:
    QString journalPath() const;
    bool read(QList<Entry> &entries) const;
    bool putBack(const Entry &entry, int index);

    QString installation;
    QString updateFolder;
    CopyHelper &operations;
};

#endif
