/*
 * Reads an XML configuration of appender elements into a list of outputs, then installs one Qt
 * message handler that writes each message to every output. The save directory, the outputs and
 * the previous handler sit in one mutex-guarded global, so configuring and logging may run on
 * different threads. createInstance may run again: it replaces the outputs but installs the
 * handler once, and deleteInstance restores the handler that was there before.
 */
#include "logger.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <baseutils.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A log file grows to this size before it is put aside for a fresh one.
constexpr qint64 MaxFileSize = 1024 * 1024;

struct Appender
{
    enum Kind { Console, Creator, File };
    Kind kind = Console;
    bool html = false;
    // Set and opened only for the File kind.
    std::unique_ptr<QFile> file;
};

// previous is what deleteInstance puts back; installed keeps the handler from being installed on
// top of itself.
struct LoggerState
{
    QMutex mutex;
    QString saveDir;
    std::vector<Appender> appenders;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};
Q_GLOBAL_STATIC(LoggerState, state)

QByteArray formatted(const Appender &appender, const QString &message)
{
    if (!appender.html)
        return message.toUtf8() + '\n';
    return "<div>" + BaseUtils::escapeHtmlString(message).toUtf8() + "</div>\n";
}

// Type and context are ignored: each message goes to every output in configuration order. The lock
// is held while writing, so lines from different threads never interleave.
void handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&state->mutex);
    for (const Appender &appender : state->appenders) {
        const QByteArray line = formatted(appender, message);
        switch (appender.kind) {
        case Appender::Console:
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
            break;
        case Appender::Creator:
            // No debugger channel on this platform.
            break;
        case Appender::File:
            appender.file->write(line);
            // Flushed after each line so the file holds every message up to the last.
            appender.file->flush();
            break;
        }
    }
}

// Puts full files aside: name.1 is the newest old file; at most maxFiles files in all.
void rotate(const QString &path, int maxFiles)
{
    // Called only while createInstance reads the configuration, so a file can grow past
    // MaxFileSize during a run.
    if (QFileInfo(path).size() < MaxFileSize)
        return;
    const auto aside = [&path](int n) -> QString { return path + QLatin1Char('.') + QString::number(n); };
    // Example with maxFiles 3: "log.2" is removed, "log.1" becomes "log.2" and "log" becomes
    // "log.1". With maxFiles 1 the full file is simply removed.
    QFile::remove(aside(maxFiles - 1));
    for (int n = maxFiles - 2; n >= 1; --n)
        QFile::rename(aside(n), aside(n + 1));
    if (maxFiles > 1)
        QFile::rename(path, aside(1));
    else
        QFile::remove(path);
}

bool readAppender(const QDomElement &element, const QString &saveDir, Appender &appender)
{
    const QString kind = element.attribute(QStringLiteral("class"));
    // The formatter child's class decides whether lines are written as HTML.
    appender.html = element.firstChildElement(QStringLiteral("formatter")).attribute(QStringLiteral("class"))
        == QLatin1String("HtmlLoggerFormatter");
    if (kind == QLatin1String("ConsoleLoggerAppender")) {
        appender.kind = Appender::Console;
        return true;
    }
    if (kind == QLatin1String("CreatorLoggerAppender")) {
        appender.kind = Appender::Creator;
        return true;
    }
    if (kind != QLatin1String("FileLoggerAppender"))
        return false;
    appender.kind = Appender::File;
    const QString name = element.firstChildElement(QStringLiteral("filename")).text().trimmed();
    // A missing or non-numeric value reads as 0, so maxFiles is at least 1.
    const int maxFiles = qMax(1, element.firstChildElement(QStringLiteral("maxFiles")).text().toInt());
    if (name.isEmpty())
        return false;
    QDir().mkpath(saveDir);
    // A relative file name lands in the save directory.
    const QString path = QDir(saveDir).absoluteFilePath(name);
    rotate(path, maxFiles);
    appender.file = std::make_unique<QFile>(path);
    // A log tells what the user does: it is the user's alone, also when it was made before.
    return appender.file->open(QIODevice::WriteOnly | QIODevice::Append)
        && appender.file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

bool Logger::setSaveDir(const QString &directory)
{
    QMutexLocker lock(&state->mutex);
    state->saveDir = directory;
    return !directory.isEmpty();
}

bool Logger::createInstance(const QString &configuration)
{
    QFile file(configuration);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;
    QString saveDir;
    {
        QMutexLocker lock(&state->mutex);
        // The directory is copied under the lock, then the configuration is read without it so
        // logging goes on meanwhile.
        saveDir = state->saveDir.isEmpty() ? QDir::currentPath() : state->saveDir;
    }
    std::vector<Appender> appenders;
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(QStringLiteral("appender")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("appender"))) {
        Appender appender;
        // A bad output is reported straight to stderr and the others are still used.
        if (readAppender(element, saveDir, appender))
            appenders.push_back(std::move(appender));
        else
            std::fprintf(stderr, "Logger: output %s left out\n",
                         qPrintable(element.attribute(QStringLiteral("class"))));
    }
    QMutexLocker lock(&state->mutex);
    // The old outputs are destroyed here, closing their files.
    state->appenders = std::move(appenders);
    if (!state->installed) {
        state->previous = qInstallMessageHandler(handler);
        state->installed = true;
    }
    return true;
}

void Logger::deleteInstance()
{
    QMutexLocker lock(&state->mutex);
    // Clearing the outputs below closes their files.
    if (state->installed)
        qInstallMessageHandler(state->previous);
    state->installed = false;
    state->appenders.clear();
}

bool Logger::hasInstance()
{
    QMutexLocker lock(&state->mutex);
    return state->installed;
}
