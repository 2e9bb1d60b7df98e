#ifndef UPDATER_DOWNLOADER_H
#define UPDATER_DOWNLOADER_H

// Drives an update's three phases over its list of files: downloads each one into the save
// directory and verifies it, checks that every installed file can be replaced, then
// installs (keeping a backup of each old file) or removes them.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QtCrypto>

#include "copier.h"
#include "downloadwatch.h"
#include "updateitem.h"

class QNetworkReply;

class Downloader : public QObject
{
    Q_OBJECT
public:
    // fileList: file name to URL; deletedList: file name to "remove it"; fileDigests and
    // fileSizes: what each download must hash to and measure; totalSize: bytes of all
    // downloads. One item per entry of fileList.
    Downloader(const QHash<QString, QString> &fileList, const QHash<QString, bool> &deletedList,
               const QHash<QString, QByteArray> &fileDigests, const QHash<QString, qint64> &fileSizes,
               qint64 totalSize, QObject *parent = nullptr);
    ~Downloader() override;

    QList<UpdateItem> updateItems() const { return items; }
    // "update" beside the running program unless set before the download.
    void setSaveDirectory(const QDir &directory)
    {
        saveDir = directory;
        copier.setDirectories(copyDir.absolutePath(), saveDir.absolutePath());
    }
    QDir saveDirectory() const { return saveDir; }
    QDir copyDirectory() const { return copyDir; }
    // The check or install phase runs: the installation is being changed.
    bool isInstalling() const;
    Copier &fileCopier() { return copier; }
    // A download that brings no byte for this long fails; 30 s unless set.
    void setStallTime(int milliseconds) { watch.setStallTime(milliseconds); }

signals:
    void downloadProgress(qint64 done, qint64 total);
    void downloadFinished();
    void downloadError(const QString &errorString);
    void installProgress(qint64 done, qint64 total);
    void installFinished();
    void installError(const QString &errorString);

public slots:
    void startUpdate();
    void startInstall();

protected slots:
    void onDownloadProgress(qint64 done, qint64 total);
    void onDownloadFinished(int id, bool error);
    void onStartUpdate(int i);
    void onCheckFinished(bool error);
    void onStartCheck(int i);
    void onInstallProgress(qint64 done, qint64 total);
    void onInstallFinished(bool error);
    void onStartInstall(int i);

private slots:
    void onCopierFinished(bool error);
    void onRestoreFailed();

private:
    enum class Phase { Idle, Downloading, Checking, Installing, Finished, Failed };

    void failDownload(const QString &errorString);
    void failInstall();
    void requestFinished(bool error, Phase running, void (Downloader::*next)(int));
    bool writeReceived();
    QString failureText() const;
    QString damaged() const;
    bool take(int i, QString &source, QString &target);

    Copier copier;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
    DownloadWatch watch;
    QDir saveDir;
    QDir copyDir;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    qint64 receivedBytes = 0;
    int requestId = -1;
    int lastRequestId = 0;
    bool checking = true;
    bool writeFailed = false;
    Phase phase = Phase::Idle;
    QFile file;
    // QCA's SHA-256 (OpenSSL) hashes several times faster than QCryptographicHash.
    QCA::Hash digest{QStringLiteral("sha256")};
    UpdateItem actualItem;
    QList<UpdateItem> items;
};

#endif
