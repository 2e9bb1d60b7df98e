// velmoraIn.exe: carries out the update program's file operations where the update
// program's own rights do not reach.
//
// Command line: the channel file, the installation folder and the update folder. The
// channel file, readable by its owner alone, names the shared segment; the update program
// holds a lock on it while it runs. Each command written to the segment, "CHECK;from;to",
// "COPY;from;to", "MOVE;from;to" (copies and moves replace their target) or "REMOVE;;path",
// is carried out only when every path it names lies in one of the two folders and names no
// link; it is answered "DONE" or "FAIL". The program ends on "EXIT", or once the update
// program is gone.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QThread>

#include <checkprocess.h>
#include <fileaccess.h>
#include <logline.h>
#include <sharedmemoryutils.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With nothing to do for this long the update program is taken to be gone.
constexpr qint64 IdleLimit = 10 * 60 * 1000;
constexpr unsigned long PollInterval = 2;
// How often the update program's lock is looked at.
constexpr qint64 OwnerInterval = 200;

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
    if (operation == QLatin1String("REMOVE"))
        return FileAccess::removeFile(to);
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (operation == QLatin1String("COPY"))
        return FileAccess::copyFile(from, to, true);
    return FileAccess::replaceFile(from, to);
}

// The two folders this run may change.
struct Confinement
{
    QString installation;
    QString update;

    bool allows(const QString &path) const
    {
        return FileAccess::liesWithin(installation, path) || FileAccess::liesWithin(update, path);
    }
};

// Commands name absolute paths inside the two folders; anything else is refused.
bool parse(const QString &message, const Confinement &confinement, QString &operation, QString &from, QString &to)
{
    const QStringList fields = message.split(QLatin1Char(';'));
    if (fields.size() != 3)
        return false;
    operation = fields.at(0);
    from = fields.at(1);
    to = fields.at(2);
    if (!QDir::isAbsolutePath(to) || !confinement.allows(to))
        return false;
    if (operation == QLatin1String("REMOVE"))
        return from.isEmpty();
    const bool known = operation == QLatin1String("CHECK") || operation == QLatin1String("COPY")
        || operation == QLatin1String("MOVE");
    return known && QDir::isAbsolutePath(from) && confinement.allows(from);
}

bool isCommand(const QString &message)
{
    return message.startsWith(QLatin1String("CHECK;")) || message.startsWith(QLatin1String("COPY;"))
        || message.startsWith(QLatin1String("MOVE;")) || message.startsWith(QLatin1String("REMOVE;"));
}

// The segment's key from the channel file, which must be a plain file of this user that no
// one else may read.
QString readKey(const QString &channel)
{
    const int fd = ::open(QFile::encodeName(channel).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat status {};
    QFile file;
    QString key;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid()
        && (status.st_mode & 077) == 0 && file.open(fd, QIODevice::ReadOnly))
        key = QString::fromLatin1(file.read(256)).trimmed();
    file.close();
    ::close(fd);
    return key.startsWith(QLatin1String("VelmoraInstaller")) ? key : QString();
}

// The update program holds the channel file's lock while it runs; the file of a program
// that is gone goes too.
bool ownerGone(const QString &channel)
{
    const std::unique_ptr<CheckProcess> lock(CheckProcess::createCheckProcess());
    if (lock->lockFile(channel) == CheckProcess::Lock::Held)
        return false;
    lock->rmPidFile();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    const QString channel = arguments.value(1);
    const Confinement confinement{QFileInfo(arguments.value(2)).canonicalFilePath(),
                                  QFileInfo(arguments.value(3)).canonicalFilePath()};
    const QString key = readKey(channel);
    if (arguments.size() != 4 || key.isEmpty() || confinement.installation.isEmpty() || confinement.update.isEmpty()) {
        LOG_DEBUG() << "Usage: velmoraIn.exe <channel file> <installation folder> <update folder>";
        return 2;
    }
    QSharedMemory segment(key);
    if (!segment.attach(QSharedMemory::ReadWrite)) {
        LOG_DEBUG() << "Cannot attach the segment" << segment.errorString();
        return 3;
    }

    QElapsedTimer idle;
    idle.start();
    QElapsedTimer owner;
    owner.start();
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
            if (owner.elapsed() >= OwnerInterval) {
                if (ownerGone(channel)) {
                    LOG_DEBUG() << "The update program is gone, ending";
                    return 0;
                }
                owner.restart();
            }
            QThread::msleep(PollInterval);
            continue;
        }
        QString operation, from, to;
        const bool confined = parse(message, confinement, operation, from, to);
        if (!confined)
            LOG_WARNING() << "!!! Refused:" << message;
        const bool done = confined && carryOut(operation, from, to);
        LOG_DEBUG() << message << (done ? "DONE" : "FAIL");
        // The answer only replaces the command it answers: a newer command stays.
        SharedMemoryUtils::memreplace(segment, raw, done ? QByteArrayLiteral("DONE") : QByteArrayLiteral("FAIL"));
        idle.restart();
    }
    LOG_DEBUG() << "No command for" << IdleLimit / 1000 << "s, ending";
    return 0;
}
