#ifndef KASTREL_UPDATEMANIFEST_H
#define KASTREL_UPDATEMANIFEST_H

// The update service's signed answer to the update question: both versions, the full
// installer and one entry per file of the update, each download with its size and SHA-256
// digest. It is read only once its detached RSA signature over the exact bytes holds.
//
//   <update code="200" installed="1.0.0" version="1.1.2" platform="win32" size="1234">
//     <installer url="https://..." sha256="..."/>
//     <file name="plugins/a.dll" url="https://..." size="1234" sha256="..."/>
//     <file name="old.dll" delete="true"/>
//   </update>

#include <QByteArray>
#include <QList>
#include <QString>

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
    // then reads body. False, with errorString(), when the signature does not hold or an
    // answer with code 200 is not well formed; an answer with another code only gives it.
    bool read(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKeyPem);

    int code() const { return answerCode; }
    QString installedVersion() const { return installed; }
    QString offeredVersion() const { return offered; }
    QString platform() const { return platformName; }
    qint64 totalSize() const { return total; }
    QString installerUrl() const { return installer; }
    QByteArray installerSha256() const { return installerDigest; }
    QList<File> files() const { return entries; }
    QString errorString() const { return error; }

    // A path inside the installation: not empty, relative, without a drive, a back-slash,
    // an empty, "." or ".." component.
    static bool isSafeName(const QString &name);

private:
    bool fail(const QString &text);
    bool readFile(const class QXmlStreamAttributes &attributes);

    int answerCode = -1;
    QString installed;
    QString offered;
    QString platformName;
    qint64 total = 0;
    QString installer;
    QByteArray installerDigest;
    QList<File> entries;
    QString error;
};

#endif
