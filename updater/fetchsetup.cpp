/*
 * Downloads the installer into a fresh temporary folder, writing and hashing each chunk as it
 * arrives, while the download watch aborts replies that grow too large or stall. When the reply
 * finishes, downloadFinished accepts the file only if the HTTP status is 200, the length equals
 * size and the SHA-256 hex equals the expected digest. Every path ends in exactly one
 * setupFetched, with the file's path or an empty text. The destructor aborts silently, and the
 * temporary folder goes with the directory member.
 */
#include "fetchsetup.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>

FetchSetup::FetchSetup(const QUrl &url, const QByteArray &sha256, qint64 size, QObject *parent)
    : QObject(parent)
    , url(url)
    , sha256(sha256.toLower())
    , size(size)
{
    // Redirects are not followed, so a 3xx answer finishes with a status other than 200 and fails
    // in downloadFinished.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

FetchSetup::~FetchSetup()
{
    if (reply) {
        // Disconnecting first keeps the finished signal that abort raises from reaching the
        // lambdas of an object being destroyed.
        reply->disconnect(this);
        reply->abort();
    }
    file.close();
    if (!file.fileName().isEmpty())
        file.remove();
}

void FetchSetup::fetch()
{
    // Only one attempt at a time: a call while a reply is alive does nothing.
    if (reply)
        return;
    if (!directory)
        directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/VelmoraSetup-XXXXXX"));
    file.setFileName(directory->isValid() ? directory->filePath(QStringLiteral("VMsetup.exe")) : QString());
    if (!directory->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit setupFetched(QString());
        return;
    }
    digest.reset();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = network.get(request);
    // The watch connects before the lambdas below, so it acts on each signal first; a negative
    // size becomes a cap of 0.
    watch.watch(reply, qMax<qint64>(size, 0));
    QNetworkReply *current = reply;
    connect(current, &QNetworkReply::downloadProgress, this, [this, current](qint64 done, qint64 total) {
        // Draining on every progress signal keeps the hash and the file fed with exactly the same
        // bytes; a short write aborts the reply, which then finishes with an error.
        const QByteArray data = current->readAll();
        digest.addData(data);
        if (file.write(data) != data.size())
            current->abort();
        else
            emit downloadProgress(done, qMax<qint64>(total, 0));
    });
    connect(current, &QNetworkReply::finished, this, [this, current] {
        current->deleteLater();
        downloadFinished(current->error() != QNetworkReply::NoError);
    });
}

void FetchSetup::downloadFinished(bool error)
{
    if (!file.isOpen())
        return;
    // The reply is a QPointer and may already be null; the status then reads as 0 and the attempt
    // fails.
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (error || status != 200 || !reply) {
        fail();
        return;
    }
    const QByteArray rest = reply->readAll();
    digest.addData(rest);
    const bool written = file.write(rest) == rest.size();
    // Clearing the reply lets fetch start a new attempt.
    reply = nullptr;
    const qint64 length = file.size();
    file.close();
    // Nothing downloaded is started unless it is the installer the signed list names.
    if (!written || sha256.isEmpty() || length != size || digest.result().toHex() != sha256) {
        file.remove();
        emit setupFetched(QString());
        return;
    }
    // Only the owner may read, write and run the accepted installer.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    emit setupFetched(file.fileName());
}

void FetchSetup::fail()
{
    reply = nullptr;
    file.close();
    file.remove();
    emit setupFetched(QString());
}
