#include "copier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <logline.h>
#include <publicqthread.h>
#include <sharedmemoryutils.h>
#include <uac.h>

#include "copierthread.h"

namespace {

QString randomKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    return QLatin1String("VelmoraInstaller") + QString::fromLatin1(bytes.toHex());
}

} // namespace

Copier::Copier(QObject *parent)
    : QObject(parent)
    , installerProgram(QCoreApplication::applicationDirPath() + QLatin1String("/velmoraIn.exe"))
    , worker(new CopierThread(this))
{
    segment.setKey(randomKey());
    worker->start();
}

Copier::~Copier()
{
    worker->stop();
    worker->wait();
    SharedMemoryUtils::memset(segment, QByteArrayLiteral("EXIT"));
    segment.detach();
}

void Copier::check(const QString &source, const QString &destination)
{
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

void Copier::startInstaller()
{
    if (installerStarted)
        return;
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
    LOG_DEBUG() << "Running UAC" << program;
    if (runElevated(program, segment.key()))
        installerStarted = true;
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
        const QByteArray answer = content.left(int(::qstrnlen(content.constData(), uint(content.size()))));
        if (answer != sent)
            return answer.startsWith("DONE");
        if (timer.elapsed() > exchangeTimeout || worker->isStopping()) {
            LOG_DEBUG() << "!!! No answer from the installer";
            return false;
        }
        PublicQThread::publicMSleep(10);
    }
}
