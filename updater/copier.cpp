/*
 * Copies and checks files through a worker thread, and hands commands to an installer program
 * started with runElevated. The two sides talk through a shared-memory segment under a random key.
 * A channel file in the temporary folder holds that key, its path is passed to the installer, and
 * a lock on it marks the run as alive. exchange writes "operation;from;to" into the segment and
 * polls until the content changes, and an answer starting with "DONE" means success.
 */
#include "copier.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <checkprocess.h>
#include <logline.h>
#include <publicqthread.h>
#include <sharedmemoryutils.h>
#include <uac.h>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include "copierthread.h"
#include "installjournal.h"

namespace {

QString randomKey()
{
    // Four 32-bit words give 16 bytes, so the key is the fixed prefix plus 32 hex digits.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    return QLatin1String("VelmoraInstaller") + QString::fromLatin1(bytes.toHex());
}

const QLatin1String ChannelPrefix("VelmoraChannel-");

// Removes the lock that guarded a dead run's segment: the system semaphore Qt keys by a
// file in the temporary folder, named from the segment's key.
void removeSemaphore(const QDir &directory, const QString &key)
{
    // The name is the key's ASCII letters followed by the SHA-1 hex of the whole key; digits in
    // the key are dropped from the letter part.
    QString letters;
    for (const QChar ch : key) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
            letters += ch;
    }
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString file = directory.absoluteFilePath(QLatin1String("qipc_systemsem_") + letters + QLatin1String(hash));
    // A symbolic link or anything other than a regular file is left untouched.
    if (QFileInfo(file).isSymLink() || !QFileInfo(file).isFile())
        return;
    const key_t semaphoreKey = ::ftok(QFile::encodeName(file).constData(), 'Q');
    const int semaphore = semaphoreKey == -1 ? -1 : ::semget(semaphoreKey, 1, 0600);
    if (semaphore != -1)
        ::semctl(semaphore, 0, IPC_RMID);
    QFile::remove(file);
}

// A run starts the installer once, and once more to put back what a lost one left.
constexpr int InstallerStartLimit = 2;

} // namespace

Copier::Copier(QObject *parent)
    : QObject(parent)
    , installerProgram(QCoreApplication::applicationDirPath() + QLatin1String("/velmoraIn.exe"))
    , installationFolder(QDir::currentPath())
    , update(QCoreApplication::applicationDirPath() + QLatin1String("/update"))
    , channelLock(CheckProcess::createCheckProcess())
    , worker(new CopierThread(this))
{
    segment.setKey(randomKey());
    worker->start();
}

Copier::~Copier()
{
    // The worker is stopped and joined first, so it has ended before EXIT is written and the
    // segment is detached.
    worker->stop();
    worker->wait();
    SharedMemoryUtils::memset(segment, QByteArrayLiteral("EXIT"));
    segment.detach();
    channelLock->rmPidFile();
}

void Copier::check(const QString &source, const QString &destination)
{
    // setFiles returns false once the worker has ended; finished is then emitted at once, so a
    // caller waiting for it is not left hanging.
    if (!worker->setFiles(source, destination, false, true)) {
        LOG_DEBUG() << "!!! The worker has ended; nothing is checked";
        emit finished(true);
    }
}

void Copier::copy(const QString &source, const QString &destination, bool move)
{
    if (!worker->setFiles(source, destination, move, false)) {
        LOG_DEBUG() << "!!! The worker has ended; nothing is copied";
        emit finished(true);
    }
}

void Copier::setDirectories(const QString &installation, const QString &updateFolder)
{
    installationFolder = QDir(installation).absolutePath();
    update = QDir(updateFolder).absolutePath();
}

QString Copier::installation() const
{
    return installationFolder;
}

QString Copier::updateFolder() const
{
    return update;
}

bool Copier::repair()
{
    CopyHelper operations(this);
    return InstallJournal(installationFolder, update, operations).repair();
}

QString Copier::installerKey() const
{
    return segment.key();
}

void Copier::setInstallerProgram(const QString &path)
{
    installerProgram = path;
}

void Copier::setExchangeTimeout(int milliseconds)
{
    exchangeTimeout = milliseconds;
}

bool Copier::isInstallerStarted() const
{
    return installerStarted;
}

// The channel file names the segment to the installer: made new, readable by this user
// alone, and locked as long as this object lives.
bool Copier::openChannel()
{
    if (!channelFile.isEmpty())
        return true;
    // mid(16) drops the 16-character prefix, leaving the 32 hex digits as the name.
    const QString path = QDir::temp().absoluteFilePath(ChannelPrefix + installerKey().mid(16));
    // O_EXCL fails on an existing file and O_NOFOLLOW fails on a symbolic link, so a leftover name
    // makes openChannel fail rather than reuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray key = installerKey().toLatin1() + '\n';
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    ::close(fd);
    // A short write or an untaken lock removes the file again, so no channel outlives its lock.
    if (!written || channelLock->lockFile(path) != CheckProcess::Lock::Taken) {
        QFile::remove(path);
        return false;
    }
    channelFile = path;
    return true;
}

void Copier::startInstaller()
{
    if (installerStarted)
        return;
    // installerStarts counts every attempt that reached runElevated, whether or not it succeeded;
    // after two, nothing starts.
    if (installerStarts >= InstallerStartLimit) {
        LOG_DEBUG() << "!!! The installer has ended twice; it is not started again";
        return;
    }
    const QString program = QDir::toNativeSeparators(QFileInfo(installerProgram).absoluteFilePath());
    // The key is this run's own: a segment that exists under it already belongs to someone
    // else and is never used.
    if (!segment.isAttached() && !segment.create(2048, QSharedMemory::ReadWrite)) {
        LOG_DEBUG() << "!!! Cannot create the installer's segment" << segment.errorString();
        return;
    }
    if (!SharedMemoryUtils::clear(segment)) {
        LOG_DEBUG() << "!!! Cannot clear the installer's segment" << segment.errorString();
        return;
    }
    if (!openChannel()) {
        LOG_DEBUG() << "!!! Cannot make the installer's channel file";
        return;
    }
    LOG_DEBUG() << "Running UAC" << program;
    ++installerStarts;
    qint64 pid = 0;
    if (runElevated(program, {channelFile, installationFolder, update}, &pid)) {
        installerPid = pid;
        installerStarted = true;
    }
}

void Copier::removeDeadChannels(const QDir &directory)
{
    const QStringList names = directory.entryList({ChannelPrefix + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const std::unique_ptr<CheckProcess> lock(CheckProcess::createCheckProcess());
        // A lock that cannot be taken means a living run holds this channel, so it is skipped.
        if (lock->lockFile(directory.absoluteFilePath(name)) != CheckProcess::Lock::Taken)
            continue;
        QFile file(directory.absoluteFilePath(name));
        const QString key = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.read(256)).trimmed() : QString();
        file.close();
        // Detached by its last user, a segment is removed.
        if (key.startsWith(QLatin1String("VelmoraInstaller"))) {
            QSharedMemory dead(key);
            if (dead.attach())
                dead.detach();
            removeSemaphore(directory, key);
        }
        LOG_DEBUG() << "Removed the channel of an ended run" << name;
        lock->rmPidFile();
    }
}

bool Copier::exchange(const QString &operation, const QString &from, const QString &to)
{
    const QString command = operation + QLatin1Char(';') + from + QLatin1Char(';') + to;
    LOG_DEBUG() << "Copier" << command;
    // The separator cannot travel inside a field.
    if (from.contains(QLatin1Char(';')) || to.contains(QLatin1Char(';'))) {
        LOG_DEBUG() << "!!! A path holding \";\" cannot be handed to the installer";
        return false;
    }
    if (!isElevatedRunning(installerPid)) {
        installerGone();
        return false;
    }
    const QByteArray sent = command.toUtf8();
    if (!SharedMemoryUtils::memset(segment, sent)) {
        LOG_DEBUG() << "Cannot set sharedmem";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QSharedMemory::SharedMemoryError error = QSharedMemory::NoError;
        const QByteArray content = SharedMemoryUtils::memget(segment, &error);
        if (error != QSharedMemory::NoError)
            return false;
        // The answer ends at the first zero byte; for example, "DONE" followed by zeros compares
        // as "DONE".
        const QByteArray answer = content.left(int(::qstrnlen(content.constData(), uint(content.size()))));
        // While the segment still holds the unchanged command, the installer has not answered.
        if (answer != sent)
            return answer.startsWith("DONE");
        if (!isElevatedRunning(installerPid)) {
            installerGone();
            return false;
        }
        // Polling runs every 10 ms until exchangeTimeout milliseconds pass or the worker is
        // stopping.
        if (timer.elapsed() > exchangeTimeout || worker->isStopping()) {
            LOG_DEBUG() << "!!! No answer from the installer";
            return false;
        }
        PublicQThread::publicMSleep(10);
    }
}

// A command the installer took with it is lost; the next one starts it again.
void Copier::installerGone()
{
    LOG_DEBUG() << "!!! The installer program has ended";
    installerStarted = false;
}
