#ifndef KASTREL_UPDATEMANIFEST_H
#define KASTREL_UPDATEMANIFEST_H

// The update service's signed answer to the update question: the version it offers, the
// time after which it no longer holds, the full installer and one entry per file of the
// update, each download with its size and SHA-256 digest. It is read only once its detached
// RSA signature over the exact bytes holds, and only until it expires.
//
//   <update code="200" version="1.1.2" expires="2027-01-31T00:00:00Z" platform="win32"
//           size="1234">
//     <installer url="https://..." size="5678" sha256="..."/>
//     <file name="plugins/a.dll" url="https://..." size="1234" sha256="..."/>
//     <file name="old.dll" delete="true"/>
//   </update>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVersionNumber>

class UpdateManifest
{
public:
    struct File
    {
        QString name; // relative to the installation, "/" separated
        QString url;
        QByteArray sha256; // lower-case hex
        qint64 size = 0;
        bool deleted = false;
    };

    // Checks signature (EMSA3 with SHA-256) over body with the RSA public key in PEM form,
    // then reads body. False, with errorString(), when the signature does not hold, the
    // answer names no expiry time or has expired at now, or an answer with code 200 is not
    // well formed; an answer with another code only gives it.
    bool read(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKeyPem,
              const QDateTime &now);

    int code() const { return answerCode; }
    QString installedVersion() const { return installed; }
    QString offeredVersion() const { return offered; }
    // True when the offered version is newer than installedVersion (a version of no numbers,
    // the empty one included, counts as 0).
    bool isNewerThan(const QString &installedVersion) const;
    QDateTime expiryTime() const { return expires; }
    QString platform() const { return platformName; }
    qint64 totalSize() const { return total; }
    QString installerUrl() const { return installer; }
    QByteArray installerSha256() const { return installerDigest; }
    qint64 installerSize() const { return installerLength; }
    QList<File> files() const { return entries; }
    QString errorString() const { return error; }

    // A path inside the installation: not empty, relative, without a drive, a back-slash,
    // an empty, "." or ".." component.
    static bool isSafeName(const QString &name);
    // A version of numbers alone, "1.1.2"; null for anything else.
    static QVersionNumber versionOf(const QString &text);
    // A time in ISO 8601 that names its offset from UTC, "2027-01-31T00:00:00Z", in UTC;
    // invalid for anything else.
    static QDateTime timeOf(const QString &text);

private:
    bool fail(const QString &text);
    bool readFile(const class QXmlStreamAttributes &attributes);
    bool readInstaller(const class QXmlStreamAttributes &attributes);

    int answerCode = -1;
    QString installed;
    QString offered;
    QVersionNumber offeredNumber;
    QDateTime expires;
    QString platformName;
    qint64 total = 0;
    QString installer;
    QByteArray installerDigest;
    qint64 installerLength = 0;
    QList<File> entries;
    QString error;
};

#endif
