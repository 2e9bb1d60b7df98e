#ifndef KASTREL_UPDATERHELPER_H
#define KASTREL_UPDATERHELPER_H

// The product's update service: where it is, the question put to it and how its answer is
// read. One setting serves the update check, the terms-of-use check and the update program.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

class UpdaterHelper
{
public:
    UpdaterHelper() = delete;

    // Scheme, host and port of the update service; "http://update.velmora.pl" unless set.
    static QUrl updateServer();
    // An http or https address with a host; its path, query and user information are
    // dropped. An empty address, or any other, brings back the product's own service.
    static void setUpdateServer(const QUrl &server);

    // The service's host, followed by ":" and the port when one is set.
    static QString updateHost();
    // The path and query of the update question, without the leading "/". With full set it
    // asks about the whole product; without, it asks only for the service's short answer,
    // which names the current terms of use in an element "terms" with an attribute "version".
    static QString updateRequest(bool full);
    // The code of the answer's root element "update": 200 for a good answer, otherwise the
    // code the answer carries; -1 when the answer cannot be read.
    static int parseResponse(const QByteArray &body);

    // Asks the update service about the whole product and waits for its signed update list
    // (UpdateManifest) and the signature beside it, each taken only up to a small fixed
    // size. Returns 200 when the list was read and holds; the values below are then those
    // of the list and stay until the next check, and a list whose version is not newer than
    // localVersion() lists no files. Otherwise: 0 without an answer, the HTTP status or the
    // answer's code, or -1 for a list that is refused (too large, unsigned, badly signed,
    // expired, ill formed); checkError() says why.
    // acceptSslErrors: a certificate error of level 1 is let through.
    static int checkUpdates(bool acceptSslErrors);
    // Of the last check: whether a certificate error ended it, and its level (2 critical,
    // 1 non-critical); the text of a failed check.
    static bool hasSslError();
    static int sslError();
    static QString checkError();

    // The version running here (the application's) and the one offered; the offered
    // version's platform.
    static QString localVersion();
    static QString actualVersion();
    static QString platform();
    // File name (relative, "/" separated) to download address, for every file the update
    // changes or removes; those to remove are marked in deletedList.
    static QHash<QString, QString> fileList();
    static QHash<QString, bool> deletedList();
    // File name to the SHA-256 (lower-case hex) and the size in bytes of its download.
    static QHash<QString, QByteArray> fileDigests();
    static QHash<QString, qint64> fileSizes();
    // Bytes of all downloads.
    static qint64 totalSize();
    // The full installer's address, SHA-256 and size in bytes.
    static QString installUrl();
    static QByteArray installDigest();
    static qint64 installSize();

    // The RSA public key (PEM) that update lists are signed with.
    static void setManifestKey(const QByteArray &pem);
};

#endif
