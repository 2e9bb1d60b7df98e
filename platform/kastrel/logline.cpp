#include "logline.h"

#include <QDateTime>
#include <QThread>

namespace Log {

QString sourceName(const char *file)
{
    const QString path = QString::fromUtf8(file);
    for (const QLatin1String top : {QLatin1String("/core/"), QLatin1String("/updater/")}) {
        const int at = path.lastIndexOf(top);
        if (at >= 0)
            return path.mid(at + top.size());
    }
    const int platform = path.lastIndexOf(QLatin1String("/platform/"));
    if (platform >= 0) {
        const int layerEnd = path.indexOf(QLatin1Char('/'), platform + 10);
        if (layerEnd >= 0)
            return path.mid(layerEnd + 1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString site(const QString &source, int line)
{
    QString text;
    text.reserve(52);
    text += QLatin1String(" [ ");
    text += source.leftJustified(40);
    text += QLatin1Char(':');
    text += QString::number(line).rightJustified(4);
    text += QLatin1String(" ]: ");
    return text;
}

namespace {

QString timeText()
{
    // Formatting the local time is the dear part of a line: do it once a second per thread.
    thread_local qint64 cachedSecond = -1;
    thread_local QString cachedTime;
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedTime = QDateTime::fromSecsSinceEpoch(second).toString(
            QStringLiteral("dd-MM-yy HH:mm:ss"));
    }
    return cachedTime;
}

} // namespace

QString prefix(const QString &source, int line)
{
    return timeText() + site(source, line);
}

namespace {

// The current thread as the debug stream shows it. Formatting an object is the dearest part of
// a line: do it once per thread, again only when the thread's name changes.
QString threadText()
{
    thread_local QString cachedName;
    thread_local QString cachedText;
    const QThread *current = QThread::currentThread();
    const QString name = current->objectName();
    if (cachedText.isEmpty() || name != cachedName) {
        cachedName = name;
        cachedText.clear();
        QDebug(&cachedText) << current;
        cachedText = cachedText.trimmed();
    }
    return cachedText;
}

} // namespace

QDebug line(QDebug stream, const QString &source, int line)
{
    return lineAt(stream, site(source, line));
}

QDebug lineAt(QDebug stream, const QString &site)
{
    stream.noquote().nospace() << timeText() << site;
    stream.setAutoInsertSpaces(true);
    stream << threadText();
    stream.quote();
    return stream;
}

namespace {

// Room for the prefix and a usual message, so that the text is not moved as it grows.
const int usualLineLength = 256;

} // namespace

Line::Line(QtMsgType type, const QString &site)
    : type(type)
    , debug(&text)
{
    text.reserve(usualLineLength);
    lineAt(debug, site);
}

Line::~Line()
{
    // As Qt's own stream does at its end: the space after the last item goes.
    if (debug.autoInsertSpaces() && text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const QMessageLogContext context(nullptr, 0, nullptr, "default");
    qt_message_output(type, context, text);
}

} // namespace Log
