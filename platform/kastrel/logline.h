#ifndef KASTREL_LOGLINE_H
#define KASTREL_LOGLINE_H

// The one log-line prefix of the project: "dd-MM-yy HH:mm:ss [ source:line ]: " then the thread.

#include <QDebug>
#include <QString>

namespace Log {

// The source path as log lines show it: the path below core/, updater/ or a platform
// layer's folder, or the bare file name.
QString sourceName(const char *file);

QString prefix(const QString &source, int line);

QDebug line(QDebug stream, const QString &source, int line);

} // namespace Log

#define LOG_DEBUG() ::Log::line(qDebug(), ::Log::sourceName(__FILE__), __LINE__)
#define LOG_WARNING() ::Log::line(qWarning(), ::Log::sourceName(__FILE__), __LINE__)
// For lines whose source name and number are part of the product's documented output.
#define LOG_DEBUG_AT(source, number) ::Log::line(qDebug(), QStringLiteral(source), number)
#define LOG_WARNING_AT(source, number) ::Log::line(qWarning(), QStringLiteral(source), number)

#endif
