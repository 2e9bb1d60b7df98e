#ifndef TESTS_UPDATESERVER_H
#define TESTS_UPDATESERVER_H

// A local update service for tests: a key pair made for the run, an update list signed by
// the project's signing program, and the files the list names, all served by a
// LocalWebServer on 127.0.0.1.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "localhttpsserver.h"
#include "localwebserver.h"

class UpdateServer
{
public:
    struct Entry
    {
        QString name;
        QString url;
        QByteArray sha256;
        qint64 size = 0;
        bool deleted = false;
    };

    // server: serves the list and the files; a plain LocalWebServer unless given.
    explicit UpdateServer(std::unique_ptr<LocalWebServer> server = std::make_unique<LocalWebServer>());

    // Listens and makes the key pair; false when either fails.
    bool start();
    LocalWebServer &web() { return *server; }
    QUrl url(const QString &path = QString()) const { return server->url(path); }
    QString publicKeyFile() const;
    QByteArray publicKey() const;

    // The version and the expiry time the next list is signed with; "1.1.2" and a day after
    // its publication unless set.
    void setVersion(const QString &version) { offered = version; }
    void setExpiry(const QDateTime &time) { expiry = time; }
    // The next list is signed with a key of its own that nobody trusts.
    void setSignedByStranger(bool stranger) { signedByStranger = stranger; }
    // Serves content at "/files/<name>" and lists it with its digest and size.
    void addFile(const QString &name, const QByteArray &content);
    // Lists an entry as it is given, serving nothing.
    void addEntry(const Entry &entry) { entries.append(entry); }
    void addDeletion(const QString &name);
    // Serves the full installer at "/setup/VMsetup.exe" and lists it.
    void setInstaller(const QByteArray &content);
    // Back to a list of no files, no installer, the default version and expiry, signed by
    // the trusted key.
    void clear();

    // Writes the list as it stands, signs it, and serves both as "/update.xml" and
    // "/update.xml.sig".
    bool publish();
    QByteArray list() const { return published; }

    static QByteArray sha256(const QByteArray &content);
    // A TLS server on 127.0.0.1 whose certificate this process trusts; null when none can
    // be made.
    static std::unique_ptr<LocalHttpsServer> trustedHttpsServer();
    // Reads every file below root, by path relative to it.
    static QMap<QString, QByteArray> readTree(const QString &root);
    static bool writeTree(const QString &root, const QMap<QString, QByteArray> &files);

private:
    QTemporaryDir dir;
    std::unique_ptr<LocalWebServer> server;
    QList<Entry> entries;
    QString offered;
    QDateTime expiry;
    bool signedByStranger = false;
    QByteArray installer;
    QByteArray published;
};

#endif
