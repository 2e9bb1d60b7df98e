#include "downloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <fileaccess.h>
#include <logline.h>


namespace {

const QString SaveError = QStringLiteral("Couldn't save file");
const QString CopyError = QStringLiteral("Could not copy file");

// The URL as logs and error texts may show it: never with its user name or password.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QString errorText(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200) {
        return QStringLiteral("Server replied: %1 %2")
            .arg(status)
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    QString text = reply->errorString();
    const QUrl url = reply->url();
    if (!url.userInfo().isEmpty()) {
        text.replace(url.toString(), shown(url));
        text.replace(url.toDisplayString(), shown(url));
    }
    return text;
}

bool liesInside(const QDir &directory, const QString &path)
{
    const QString root = QDir::cleanPath(directory.absolutePath());
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.startsWith(root + QLatin1Char('/')) && cleaned.size() > root.size() + 1;
}

} // namespace

Downloader::Downloader(const QHash<QString, QString> &fileList, const QHash<QString, bool> &deletedList,
                       const QHash<QString, QByteArray> &fileDigests,
                       const QHash<QString, qint64> &fileSizes, qint64 totalSize, QObject *parent)
    : QObject(parent)
    , totalBytes(totalSize)
{
    connect(&copier, &Copier::finished, this, &Downloader::onCopierFinished);
    connect(&copier, &Copier::progress, this, &Downloader::onInstallProgress);
    connect(&copier, &Copier::restoreFailed, this, &Downloader::onRestoreFailed);
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    copyDir = QDir(QDir(QStringLiteral(".")).absolutePath());
    saveDir = QDir(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("update")));
    LOG_DEBUG() << "SaveDir:" << saveDir.absolutePath() << ", CopyDir:" << copyDir.absolutePath();

    for (auto entry = fileList.constBegin(); entry != fileList.constEnd(); ++entry) {
        items.append(UpdateItem(entry.key(), entry.value(), deletedList.value(entry.key(), false),
                                fileDigests.value(entry.key()), fileSizes.value(entry.key(), -1)));
    }
}

Downloader::~Downloader()
{
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
}

bool Downloader::isInstalling() const
{
    return phase == Phase::Checking || phase == Phase::Installing;
}

void Downloader::startUpdate()
{
    phase = Phase::Downloading;
    doneBytes = 0;
    emit downloadProgress(0, totalBytes);
    onStartUpdate(0);
}

void Downloader::onStartUpdate(int i)
{
    LOG_DEBUG() << "onStartUpdate" << i << "/" << items.size();
    for (; i < items.size(); ++i) {
        actualItem = items.at(i);
        if (actualItem.isDeleted()) {
            LOG_DEBUG() << "Ignoring " << actualItem.url();
            continue;
        }
        const QString path = saveDir.absoluteFilePath(actualItem.fileName());
        if (!liesInside(saveDir, path)) {
            LOG_DEBUG() << "!!! Not inside the save directory:" << path;
            failDownload(SaveError);
            return;
        }
        file.setFileName(path);
        const QUrl url = QUrl::fromEncoded(QUrl(actualItem.url()).toEncoded());
        QDir().mkpath(QFileInfo(file).absolutePath());
        // A download never writes through a link: its folder must really lie in the update
        // folder, and the file is made anew where no entry stands.
        if (!FileAccess::liesWithin(saveDir.absolutePath(), path)) {
            LOG_WARNING() << "!!! The download would leave the save directory through a link:" << path;
            // Nothing is removed through that link either.
            file.setFileName(QString());
            failDownload(SaveError);
            return;
        }
        if (QFileInfo::exists(path))
            QFile::remove(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            failDownload(SaveError);
            return;
        }
        LOG_DEBUG() << "Downloading " << shown(url) << "to" << QFileInfo(file).absoluteFilePath();
        digest.clear();
        receivedBytes = 0;
        writeFailed = false;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        reply = network.get(request);
        // Every download is listed with its size: no more than that is taken.
        watch.watch(reply, qMax<qint64>(actualItem.size(), 0));
        const int id = ++lastRequestId;
        requestId = id;
        QNetworkReply *current = reply;
        connect(current, &QNetworkReply::downloadProgress, this, [this, id](qint64 done, qint64 total) {
            if (id == requestId)
                onDownloadProgress(done, qMax<qint64>(total, 0));
        });
        connect(current, &QNetworkReply::finished, this, [this, id, current] {
            current->deleteLater();
            onDownloadFinished(id, current->error() != QNetworkReply::NoError);
        });
        return;
    }
    LOG_DEBUG() << "ActualItem is null!";
    actualItem = UpdateItem();
    phase = Phase::Idle;
    emit downloadFinished();
}

// Writes what has arrived and adds it to the digest; false when the file cannot take it.
bool Downloader::writeReceived()
{
    const QByteArray data = reply->readAll();
    receivedBytes += data.size();
    digest.update(QCA::MemoryRegion(data));
    return file.write(data) == data.size();
}

void Downloader::onDownloadProgress(qint64 done, qint64 total)
{
    // The body of any answer but 200 is no part of the file.
    if (!reply || !file.isOpen() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    if (!writeReceived()) {
        // The abort ends the request with an error, which fails the phase.
        writeFailed = true;
        file.close();
        reply->abort();
        return;
    }
    emit downloadProgress(doneBytes + done, totalBytes);
    if (done == total)
        doneBytes += done;
}

void Downloader::onDownloadFinished(int id, bool error)
{
    if (id != requestId || !reply)
        return;
    if (actualItem.isNull())
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error || status != 200) {
        const QString text = failureText();
        LOG_DEBUG() << "Download error" << text;
        failDownload(text);
        return;
    }
    if (!file.isOpen() || !writeReceived()) {
        failDownload(SaveError);
        return;
    }
    file.close();
    if (digest.final().toByteArray().toHex() != actualItem.sha256().toLower() || receivedBytes != actualItem.size()) {
        LOG_DEBUG() << "!!! Digest mismatch, the download is dropped:" << actualItem.fileName();
        failDownload(damaged());
        return;
    }
    onStartUpdate(items.indexOf(actualItem) + 1);
}

// Why the running download ended without its file.
QString Downloader::failureText() const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200)
        return errorText(reply);
    switch (watch.breach()) {
    case DownloadWatch::Breach::Oversized:
        return damaged();
    case DownloadWatch::Breach::Stalled:
        return QStringLiteral("No data received for %1 s: %2").arg(watch.stallTime() / 1000.0).arg(actualItem.fileName());
    case DownloadWatch::Breach::None:
        break;
    }
    return writeFailed ? SaveError : errorText(reply);
}

QString Downloader::damaged() const
{
    return QStringLiteral("Downloaded file is damaged: %1").arg(actualItem.fileName());
}

// Nothing half-fetched or unverified stays behind.
void Downloader::failDownload(const QString &errorString)
{
    requestId = -1;
    if (file.isOpen())
        file.close();
    if (!file.fileName().isEmpty())
        file.remove();
    phase = Phase::Failed;
    emit downloadError(errorString);
}

// Takes item i into work: its downloaded file S and target T, each checked to lie inside its
// directory. A path outside fails the phase.
bool Downloader::take(int i, QString &source, QString &target)
{
    actualItem = items.at(i);
    LOG_DEBUG() << "ActualItem is " << actualItem.fileName();
    source = saveDir.absoluteFilePath(actualItem.fileName());
    target = copyDir.absoluteFilePath(actualItem.fileName());
    if (liesInside(saveDir, source) && liesInside(copyDir, target))
        return true;
    LOG_DEBUG() << "!!! Paths outside their directories:" << source << target;
    failInstall();
    return false;
}

void Downloader::startInstall()
{
    phase = Phase::Checking;
    doneBytes = 0;
    checking = true;
    onStartCheck(0);
    emit installProgress(0, 2 * totalBytes);
}

void Downloader::onStartCheck(int i)
{
    LOG_DEBUG() << "onStartCheck" << i << "/" << items.size();
    if (i >= items.size()) {
        LOG_DEBUG() << "ActualItem is null!";
        actualItem = UpdateItem();
        checking = false;
        doneBytes = totalBytes;
        phase = Phase::Installing;
        onStartInstall(0);
        return;
    }
    QString source, target;
    if (take(i, source, target))
        copier.check(source, target);
}

void Downloader::onStartInstall(int i)
{
    LOG_DEBUG() << "onStartInstall" << i << "/" << items.size();
    if (i >= items.size()) {
        LOG_DEBUG() << "ActualItem is null!";
        actualItem = UpdateItem();
        phase = Phase::Finished;
        emit installFinished();
        return;
    }
    QString source, target;
    if (!take(i, source, target))
        return;
    if (actualItem.isDeleted()) {
        LOG_DEBUG() << "Deleting file" << actualItem.url();
        copier.copy(source, target, true);
        return;
    }
    LOG_DEBUG() << "Copying file" << actualItem.fileName();
    QDir().mkpath(QFileInfo(target).absolutePath());
    copier.copy(source, target, false);
}

// Each notice belongs to the phase in which its request was made: the one that ends the
// last check switches to the install phase and is not taken again as an install's end.
void Downloader::onCopierFinished(bool error)
{
    if (checking)
        onCheckFinished(error);
    else
        onInstallFinished(error);
}

void Downloader::onCheckFinished(bool error)
{
    if (checking)
        requestFinished(error, Phase::Checking, &Downloader::onStartCheck);
}

void Downloader::onInstallFinished(bool error)
{
    if (!checking)
        requestFinished(error, Phase::Installing, &Downloader::onStartInstall);
}

// The end of one request of the running phase: on with the next item, or the failure.
void Downloader::requestFinished(bool error, Phase running, void (Downloader::*next)(int))
{
    LOG_DEBUG() << "Finished, error: " << error;
    if (actualItem.isNull() || phase != running)
        return;
    if (error) {
        failInstall();
        return;
    }
    (this->*next)(items.indexOf(actualItem) + 1);
}

void Downloader::onInstallProgress(qint64 done, qint64 total)
{
    emit installProgress(doneBytes + done, 2 * totalBytes);
    if (done == total)
        doneBytes += done;
}

void Downloader::failInstall()
{
    phase = Phase::Failed;
    emit installError(CopyError);
}

// The copy of the update program holds the only old versions of some files now: the
// removal of old copies leaves it where it is.
void Downloader::onRestoreFailed()
{
    QFile marker(saveDir.absoluteFilePath(QStringLiteral("restore-failed")));
    if (!marker.open(QIODevice::WriteOnly))
        LOG_DEBUG() << "!!! Cannot mark the save directory to be kept:" << marker.fileName();
}
