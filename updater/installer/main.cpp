// velmoraIn.exe: carries out the update program's file operations where the update
// program's own rights do not reach. It attaches the shared segment whose key its command
// line gives, carries out each command "CHECK;from;to", "COPY;from;to" or "MOVE;from;to"
// written there (copies and moves replace their target), answers "DONE" or "FAIL", and
// ends on "EXIT".

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSharedMemory>
#include <QThread>

#include <fileaccess.h>
#include <logline.h>
#include <sharedmemoryutils.h>

namespace {

// With nothing to do for this long the update program is taken to be gone.
constexpr qint64 IdleLimit = 10 * 60 * 1000;
constexpr unsigned long PollInterval = 2;

// The bytes of the message: up to the first zero byte.
QByteArray messageIn(const QByteArray &content)
{
    return content.left(int(::qstrnlen(content.constData(), uint(content.size()))));
}

bool replaceable(const QString &path)
{
    if (!QFileInfo::exists(path) || FileAccess::lockExclusive(path))
        return true;
    const QString probe = path + QLatin1String(".bak");
    if (!FileAccess::moveFile(path, probe))
        return false;
    FileAccess::moveFile(probe, path);
    return true;
}

bool carryOut(const QString &operation, const QString &from, const QString &to)
{
    if (operation == QLatin1String("CHECK"))
        return replaceable(to);
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (operation == QLatin1String("COPY"))
        return FileAccess::copyFile(from, to, true);
    return FileAccess::replaceFile(from, to);
}

// Commands name two absolute paths; anything else is refused.
bool parse(const QString &message, QString &operation, QString &from, QString &to)
{
    const QStringList fields = message.split(QLatin1Char(';'));
    if (fields.size() != 3)
        return false;
    operation = fields.at(0);
    from = fields.at(1);
    to = fields.at(2);
    const bool known = operation == QLatin1String("CHECK") || operation == QLatin1String("COPY")
        || operation == QLatin1String("MOVE");
    return known && QDir::isAbsolutePath(from) && QDir::isAbsolutePath(to);
}

bool isCommand(const QString &message)
{
    return message.startsWith(QLatin1String("CHECK;")) || message.startsWith(QLatin1String("COPY;"))
        || message.startsWith(QLatin1String("MOVE;"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    const QString key = arguments.value(1);
    if (arguments.size() != 2 || !key.startsWith(QLatin1String("VelmoraInstaller"))) {
        LOG_DEBUG() << "Usage: velmoraIn.exe <segment key>";
        return 2;
    }
    QSharedMemory segment(key);
    if (!segment.attach(QSharedMemory::ReadWrite)) {
        LOG_DEBUG() << "Cannot attach the segment" << segment.errorString();
        return 3;
    }

    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < IdleLimit) {
        QSharedMemory::SharedMemoryError error = QSharedMemory::NoError;
        const QByteArray content = SharedMemoryUtils::memget(segment, &error);
        if (error != QSharedMemory::NoError) {
            LOG_DEBUG() << "Cannot read the segment" << segment.errorString();
            return 3;
        }
        const QByteArray raw = messageIn(content);
        const QString message = QString::fromUtf8(raw);
        if (message == QLatin1String("EXIT"))
            return 0;
        if (!isCommand(message)) {
            QThread::msleep(PollInterval);
            continue;
        }
        QString operation, from, to;
        const bool done = parse(message, operation, from, to) && carryOut(operation, from, to);
        LOG_DEBUG() << message << (done ? "DONE" : "FAIL");
        // The answer only replaces the command it answers: a newer command stays.
        SharedMemoryUtils::memreplace(segment, raw, done ? QByteArrayLiteral("DONE") : QByteArrayLiteral("FAIL"));
        idle.restart();
    }
    LOG_DEBUG() << "No command for" << IdleLimit / 1000 << "s, ending";
    return 0;
}
