#ifndef TESTS_SCRATCHPROFILE_H
#define TESTS_SCRATCHPROFILE_H

// Points the profiles and data directories at a fresh temporary directory for one test.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ScratchProfile
{
public:
    ScratchProfile();
    ~ScratchProfile();

    QString root() const { return m_dir.path(); }
    QString profilesDir() const;
    QString dataDir() const;
    // The settings file of a profile below the scratch profiles directory.
    QString settingsFile(const QString &profile) const;
    // Copies a file into a profile's directory as its settings file.
    bool installSettings(const QString &profile, const QString &sourceFile) const;
    bool writeSettings(const QString &profile, const QByteArray &content) const;
    QByteArray readSettings(const QString &profile) const;
    // Every folder and file below the scratch root, in order, each file with a digest of
    // its content: two snapshots differ when anything there was made, changed or removed.
    QStringList snapshot() const;

private:
    QTemporaryDir m_dir;
};

#endif
