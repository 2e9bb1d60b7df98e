#ifndef TESTS_SKINSCRATCH_H
#define TESTS_SKINSCRATCH_H

// A scratch data directory and, unless asked otherwise, an open scratch profile, for the
// skin tests; files are written below either with their folders.

#include <QByteArray>
#include <QSize>
#include <QString>

#include "scratchprofile.h"

class BaseSettings;

class SkinScratch
{
public:
    explicit SkinScratch(bool openProfile = true);
    ~SkinScratch();
    SkinScratch(const SkinScratch &) = delete;
    SkinScratch &operator=(const SkinScratch &) = delete;

    QString dataDir() const { return scratch.dataDir(); }
    // The open profile's directory (also when the profile is closed).
    QString profileDir() const;
    void closeProfile();

    // Writes the file, making its folders; the path is absolute.
    static bool write(const QString &path, const QByteArray &content);
    // Writes a small PNG of one colour.
    static bool writeImage(const QString &path, const QSize &size = QSize(4, 4));
    // Copies a folder with everything below it.
    static bool copyTree(const QString &from, const QString &to);

private:
    ScratchProfile scratch;
    BaseSettings *settings = nullptr;
};

#endif
