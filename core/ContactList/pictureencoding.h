#ifndef HOLLET_PICTUREENCODING_H
#define HOLLET_PICTUREENCODING_H

// A picture's PNG file in Base64, made once: by a task on the global thread pool, started as
// the picture arrives, or by the first caller that needs it before the task has run.

#include <QImage>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QWaitCondition>

class PictureEncoding
{
public:
    explicit PictureEncoding(const QImage &picture);
    PictureEncoding(const PictureEncoding &) = delete;
    PictureEncoding &operator=(const PictureEncoding &) = delete;

    // Queues the encoding on the global thread pool; the task does nothing once nobody holds
    // the encoding any more.
    static void startInBackground(const QSharedPointer<PictureEncoding> &encoding);
    // The text; waits while another thread makes it.
    QString text();

private:
    enum class State { Waiting, Making, Made };

    QMutex lock;
    QWaitCondition made;
    State state = State::Waiting;
    QImage picture;
    QString encoded;
};

#endif
