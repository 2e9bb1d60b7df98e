#ifndef TESTS_LOGCAPTURE_H
#define TESTS_LOGCAPTURE_H

// Collects every log line of the process, from any thread, while it exists; warnings are
// passed on to the previous handler as well.

#include <QMutex>
#include <QStringList>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;
    // The lines that contain text.
    QStringList matching(const QString &text) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex mutex;
    QStringList collected;
    QtMessageHandler previous;

    static LogCapture *current;
};

#endif
