/*
 * Routes every Qt log message to the one live LogCapture through a static pointer. Each text is
 * stored under a mutex and every message except debug and info is forwarded to the handler that
 * was installed before.
 */
#include "logcapture.h"

LogCapture *LogCapture::current = nullptr;

LogCapture::LogCapture()
{
    current = this;
    previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    current = nullptr;
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&mutex);
    return collected;
}

QStringList LogCapture::matching(const QString &text) const
{
    return lines().filter(text);
}

void LogCapture::clear()
{
    QMutexLocker locker(&mutex);
    collected.clear();
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogCapture *capture = current;
    if (!capture)
        return;
    {
        QMutexLocker locker(&capture->mutex);
        capture->collected.append(text);
    }
    // Debug and info lines are only stored, so they reach the capture and nothing else.
    if (type != QtDebugMsg && type != QtInfoMsg && capture->previous)
        capture->previous(type, context, text);
}
