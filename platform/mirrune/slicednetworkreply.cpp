/*
 * Wraps a network reply and passes on its headers, attributes, progress and errors while holding
 * back its body. Data from the inner reply collects in pending. On each turn of the event loop,
 * releaseSlice moves at most sliceSize bytes of it into readable, which readData serves. A
 * zero-delay single-shot timer drives the release, and releaseScheduled keeps at most one turn
 * queued. Once the inner reply has finished and every byte is released, one more turn marks this
 * reply finished and emits the error and finished signals.
 */
#include "slicednetworkreply.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Attributes taken over from the inner reply whenever its metadata changes, new data arrives or it
// finishes.
const QNetworkRequest::Attribute copiedAttributes[] = {
    QNetworkRequest::HttpStatusCodeAttribute,
    QNetworkRequest::HttpReasonPhraseAttribute,
    QNetworkRequest::RedirectionTargetAttribute,
    QNetworkRequest::ConnectionEncryptedAttribute,
    QNetworkRequest::SourceIsFromCacheAttribute,
    QNetworkRequest::HttpPipeliningWasUsedAttribute,
    QNetworkRequest::Http2WasUsedAttribute,
    QNetworkRequest::OriginalContentLengthAttribute,
};

} // namespace

// A slice size of 0 or less becomes 1, so every turn releases at least one byte.
SlicedNetworkReply::SlicedNetworkReply(QNetworkReply *inner, int sliceSize, QObject *parent)
    : QNetworkReply(parent)
    , inner(inner)
    , sliceSize(std::max(1, sliceSize))
{
    // Reparented so the inner reply is deleted together with this one.
    inner->setParent(this);
    setRequest(inner->request());
    setOperation(inner->operation());
    setUrl(inner->url());
    // Opened unbuffered, so each read goes straight to readData.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(inner, &QNetworkReply::metaDataChanged, this, [this] {
        copyMetaData();
        emit metaDataChanged();
    });
    connect(inner, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
    connect(inner, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(inner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(inner, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
    connect(inner, &QNetworkReply::readyRead, this, &SlicedNetworkReply::takeInnerData);
    // Takes the last data and the final error before the inner reply counts as finished. The
    // finished signal itself waits until every pending byte is released.
    connect(inner, &QNetworkReply::finished, this, [this] {
        takeInnerData();
        copyMetaData();
        setError(this->inner->error(), this->inner->errorString());
        innerFinished = true;
        scheduleRelease();
    });
}

SlicedNetworkReply::~SlicedNetworkReply() = default;

void SlicedNetworkReply::abort()
{
    // Bytes not yet released are dropped, while bytes already readable stay for the reader.
    pending.clear();
    pendingPosition = 0;
    if (inner)
        inner->abort();
}

void SlicedNetworkReply::close()
{
    abort();
    QNetworkReply::close();
}

void SlicedNetworkReply::ignoreSslErrors()
{
    if (inner)
        inner->ignoreSslErrors();
}

void SlicedNetworkReply::ignoreSslErrorsImplementation(const QList<QSslError> &errors)
{
    if (inner)
        inner->ignoreSslErrors(errors);
}

bool SlicedNetworkReply::isSequential() const
{
    return true;
}

qint64 SlicedNetworkReply::bytesAvailable() const
{
    return readable.size() - readPosition + QNetworkReply::bytesAvailable();
}

qint64 SlicedNetworkReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, readable.size() - readPosition);
    // An empty buffer returns 0 while more may still come; -1 marks the end only after finished
    // was emitted.
    if (count <= 0)
        return finishedSent ? -1 : 0;
    std::memcpy(data, readable.constData() + readPosition, size_t(count));
    readPosition += int(count);
    if (readPosition == readable.size()) {
        readable.clear();
        readPosition = 0;
    }
    return count;
}

void SlicedNetworkReply::copyMetaData()
{
    if (!inner)
        return;
    for (QNetworkRequest::Attribute attribute : copiedAttributes)
        setAttribute(attribute, inner->attribute(attribute));
    for (const QNetworkReply::RawHeaderPair &header : inner->rawHeaderPairs())
        setRawHeader(header.first, header.second);
}

void SlicedNetworkReply::takeInnerData()
{
    if (!inner)
        return;
    // Headers come before the body, even from replies that announce none.
    copyMetaData();
    pending += inner->readAll();
    scheduleRelease();
}

void SlicedNetworkReply::scheduleRelease()
{
    if (releaseScheduled || finishedSent)
        return;
    releaseScheduled = true;
    QTimer::singleShot(0, this, &SlicedNetworkReply::releaseSlice);
}

void SlicedNetworkReply::releaseSlice()
{
    releaseScheduled = false;
    if (pendingPosition < pending.size()) {
        // Example: with sliceSize 4096 and 10000 bytes pending, three turns release 4096, 4096 and
        // 1808 bytes, and a fourth emits finished if the inner reply is done.
        const int size = std::min(sliceSize, pending.size() - pendingPosition);
        readable.append(pending.constData() + pendingPosition, size);
        pendingPosition += size;
        if (pendingPosition == pending.size()) {
            pending.clear();
            pendingPosition = 0;
        }
        emit readyRead();
        emit sliceReleased();
        // With nothing pending and the inner reply still running, no turn is queued; takeInnerData
        // queues the next one when data arrives.
        if (!pending.isEmpty() || innerFinished)
            scheduleRelease();
        return;
    }
    if (innerFinished && !finishedSent) {
        finishedSent = true;
        setFinished(true);
        if (error() != QNetworkReply::NoError) {
            emit errorOccurred(error());
            // Readers written before errorOccurred listen to the older signal.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            emit QNetworkReply::error(error());
            QT_WARNING_POP
        }
        emit finished();
    }
}
