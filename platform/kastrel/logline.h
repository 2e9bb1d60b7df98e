#ifndef KASTREL_LOGLINE_H
#define KASTREL_LOGLINE_H

// The one log-line prefix of the project: "dd-MM-yy HH:mm:ss [ source:line ]: " then the thread,
// and the lines that carry it to Qt's message output.

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

namespace Log {

// The source path as log lines show it: the path below core/, updater/ or a platform
// layer's folder, or the bare file name.
QString sourceName(const char *file);

QString prefix(const QString &source, int line);
// The part of the prefix after the time: " [ source:line ]: ".
QString site(const QString &source, int line);

QDebug line(QDebug stream, const QString &source, int line);
// As line(), with the site formed beforehand.
QDebug lineAt(QDebug stream, const QString &site);

// One line on its way to Qt's message output: the prefix, then what the caller streams in
// through Qt's debug stream. The text gathers in one buffer, sized once, and goes out whole
// when the line ends, as a line of qDebug() or qWarning() would.
class Line
{
public:
    Line(QtMsgType type, const QString &site);
    ~Line();
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    QDebug &stream() { return debug; }

private:
    const QtMsgType type;
    QString text;
    QDebug debug;
};

// Whether the main program lets lines of this level through (the default category's rules).
// Once the category is gone, during static destruction, every line goes out as before.
inline bool isEnabled(QtMsgType type)
{
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return !category || category->isEnabled(type);
}

} // namespace Log

// Each call site forms its site text once; the text outlives every static object, as lines
// may be written while they are destroyed.
#define LOG_SITE_()                                                                            \
    ([]() -> const QString & {                                                                 \
        static const QString *const site =                                                     \
            new QString(::Log::site(::Log::sourceName(__FILE__), __LINE__));                  \
        return *site;                                                                          \
    }())
// A line of a level that the main program switched off (logging rules for the default
// category) is dropped before any of it is formatted, as Qt would drop it after.
#define LOG_IF_ENABLED_(type)                                                                  \
    for (bool enabled_ = ::Log::isEnabled(type); enabled_; enabled_ = false)
#define LOG_DEBUG() LOG_IF_ENABLED_(QtDebugMsg)::Log::Line(QtDebugMsg, LOG_SITE_()).stream()
#define LOG_WARNING() LOG_IF_ENABLED_(QtWarningMsg)::Log::Line(QtWarningMsg, LOG_SITE_()).stream()
// For lines whose source name and number are part of the product's documented output.
#define LOG_DEBUG_AT(source, number)                                                           \
    LOG_IF_ENABLED_(QtDebugMsg)::Log::line(qDebug(), QStringLiteral(source), number)
#define LOG_WARNING_AT(source, number)                                                         \
    LOG_IF_ENABLED_(QtWarningMsg)::Log::line(qWarning(), QStringLiteral(source), number)

#endif
