/*
 * Implements the one-time PNG-then-Base64 encoding. A three-state flag under one mutex makes sure
 * only one thread encodes, while the other threads wait on the condition. Once the text exists,
 * the source image is released.
 */
#include "pictureencoding.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QThreadPool>

PictureEncoding::PictureEncoding(const QImage &picture)
    : picture(picture)
{
}

// The task holds only a weak pointer, so a queued task does not keep the encoding alive. If the
// encoding is gone when the task runs, the task does nothing.
void PictureEncoding::startInBackground(const QSharedPointer<PictureEncoding> &encoding)
{
    const QWeakPointer<PictureEncoding> wanted = encoding;
    QThreadPool::globalInstance()->start([wanted] {
        if (const QSharedPointer<PictureEncoding> encoding = wanted.toStrongRef())
            encoding->text();
    });
}

QString PictureEncoding::text()
{
    QMutexLocker locker(&lock);
    // This loops because a wait can wake before the maker has finished.
    while (state == State::Making)
        made.wait(&lock);
    if (state == State::Waiting) {
        state = State::Making;
        const QImage source = picture;
        // The lock is released during the PNG save, so other callers can reach the wait instead of
        // blocking on the mutex.
        locker.unlock();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // If the save fails, the bytes stay empty, and an empty text is stored and returned from
        // then on.
        source.save(&buffer, "PNG");
        const QString text = QString::fromLatin1(bytes.toBase64());
        locker.relock();
        encoded = text;
        // The image is no longer needed once the text exists.
        picture = QImage();
        state = State::Made;
        made.wakeAll();
    }
    return encoded;
}
