/*
 * Runs the external icon program once per status name and writes each image into the output
 * directory. The program path and the wait time are process-wide values that every extractor
 * shares. The first failed run stops the whole extraction, which leaves the images of any later
 * statuses unwritten.
 */
#include "iconextractor.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <logline.h>

namespace {
QString programOverride;
int waitTime = 30000;
} // namespace

const char *const IconExtractor::indexToName[] = {
    "available", "offline", "away", "extended_away", "invisible", "unavailable", "dnd", nullptr,
};

IconExtractor::IconExtractor(const QDir &output, const QString &library)
{
    extract(output, library);
}

QString IconExtractor::getProgram()
{
    // An empty override means none was set, so the program beside the application is used.
    if (!programOverride.isEmpty())
        return programOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Oskern.exe");
}

void IconExtractor::setProgram(const QString &program)
{
    programOverride = program;
}

int IconExtractor::getWaitTime()
{
    return waitTime;
}

void IconExtractor::setWaitTime(int milliseconds)
{
    waitTime = milliseconds;
}

void IconExtractor::extract(const QDir &output, const QString &library)
{
    LOG_DEBUG() << "Extracting icons from" << library;
    const QString program = getProgram();
    // The null entry at the end of indexToName stops the loop, so indexes 0 to 6 are used.
    for (int index = 0; indexToName[index]; ++index) {
        const QString name = QLatin1String(indexToName[index]);
        const QString image = output.absoluteFilePath(name + QStringLiteral(".png"));
        QProcess run;
        // The arguments are the library, the icon index, a width and height of 16, and the target
        // PNG path.
        run.start(program,
                  {library, QString::number(index), QStringLiteral("16"), QStringLiteral("16"), image},
                  QIODevice::ReadOnly);
        // The same waitTime limit applies separately to starting and to finishing.
        if (!run.waitForStarted(waitTime)) {
            LOG_WARNING() << "!!! The icon extraction program did not start:" << program
                          << run.errorString();
            return;
        }
        if (!run.waitForFinished(waitTime)) {
            LOG_WARNING() << "!!! The icon extraction program overran" << waitTime << "ms on"
                          << library << "index" << index << "and was stopped";
            // After kill(), the untimed wait lets the stopped process end before the QProcess
            // object goes out of scope.
            run.kill();
            run.waitForFinished();
            return;
        }
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            QByteArray explanation = run.readAllStandardOutput();
            // The program's output is cut at its first NUL byte before it is logged.
            const int end = explanation.indexOf('\0');
            if (end >= 0)
                explanation.truncate(end);
            LOG_DEBUG() << QString::fromLocal8Bit(explanation);
            return;
        }
        const QString description = output.absoluteFilePath(name + QStringLiteral("_description.png"));
        // An existing description image is kept, so a copy is made only where none exists yet.
        if (!QFile::exists(description))
            QFile::copy(image, description);
    }
}
