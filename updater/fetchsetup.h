#ifndef UPDATER_FETCHSETUP_H
#define UPDATER_FETCHSETUP_H

// Downloads the product's full installer into a directory private to the user and hands
// over its path once its size and digest match the update list's.

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "downloadwatch.h"

class QNetworkReply;

class FetchSetup : public QObject
{
    Q_OBJECT
public:
    // sha256: the installer's digest in hex; size: its length in bytes.
    FetchSetup(const QUrl &url, const QByteArray &sha256, qint64 size, QObject *parent = nullptr);
    // Ends a transfer in progress without a word and removes the installer and its directory.
    ~FetchSetup() override;

    // Starts one download attempt; it ends with setupFetched.
    void fetch();
    // An attempt that brings no byte for this long fails; 30 s unless set.
    void setStallTime(int milliseconds) { watch.setStallTime(milliseconds); }

signals:
    void downloadProgress(qint64 done, qint64 total);
    // The installer's path, or an empty text when the attempt failed.
    void setupFetched(const QString &path);

private slots:
    void downloadFinished(bool error);

private:
    void fail();

    const QUrl url;
    const QByteArray sha256;
    const qint64 size;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
    DownloadWatch watch;
    std::unique_ptr<QTemporaryDir> directory;
    QFile file;
    QCryptographicHash digest{QCryptographicHash::Sha256};
};

#endif
