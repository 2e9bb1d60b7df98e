#ifndef PLATFORMSYS_RUNKEY_H
#define PLATFORMSYS_RUNKEY_H

// The current user's list of programs started at log-in: the registry key
// "HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run" on Windows, an INI file
// standing in for it elsewhere.

#include <QScopedPointer>
#include <QSettings>
#include <QString>

class RunKey
{
public:
    static const QString keyPath;
    // The most a value's data may take, as UTF-16, to be read back.
    static constexpr int maxDataBytes = 512;

    // The INI file that stands in for the key where there is no registry; a file
    // "run.ini" in the application's configuration location unless set. An empty path
    // brings the default back.
    static QString storeFile();
    static void setStoreFile(const QString &path);

    RunKey();
    ~RunKey();

    // Whether the key could be opened for reading and writing; nothing is read or written
    // through a key that is not open.
    bool isOpen() const;
    // The value's text: null when there is no such value or its data is longer than
    // maxDataBytes. Data that is not text is read as UTF-16 code units.
    QString read(const QString &name) const;
    bool write(const QString &name, const QString &text);
    bool remove(const QString &name);

private:
    bool commit();

    QScopedPointer<QSettings> settings;
    bool open = false;
};

#endif
