#include "copierthread.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <logline.h>

#include "copier.h"

CopierThread::CopierThread(Copier *parent)
    : QThread(parent)
    , copier(parent)
    , operations(parent)
{
}

CopierThread::~CopierThread()
{
    stop();
    wait();
}

bool CopierThread::setFiles(const QString &newSource, const QString &newDestination, bool newMove,
                            bool newCheck)
{
    QMutexLocker lock(&mutex);
    // A request made while the worker still sends the notices of the one before waits for
    // it; the worker wakes us as soon as it is idle.
    while (!ended && !stopping && (!running || pending || busy)) {
        LOG_DEBUG() << "waiting";
        idle.wait(&mutex, 50);
    }
    if (ended || stopping)
        return false;
    source = newSource;
    destination = newDestination;
    move = newMove;
    check = newCheck;
    pending = true;
    requested.wakeOne();
    return true;
}

void CopierThread::stop()
{
    QMutexLocker lock(&mutex);
    stopping = true;
    requested.wakeAll();
    idle.wakeAll();
}

bool CopierThread::isStopping() const
{
    QMutexLocker lock(&mutex);
    return stopping;
}

void CopierThread::addRollback(const QString &newSource, const QString &newDestination)
{
    rollbackList.append(qMakePair(newSource, newDestination));
}

bool CopierThread::rollback()
{
    bool restored = true;
    for (const auto &pair : qAsConst(rollbackList))
        restored = operations.restoreBackup(pair.first, pair.second) && restored;
    return restored;
}

void CopierThread::run()
{
    QMutexLocker lock(&mutex);
    running = true;
    idle.wakeAll();
    bool endNow = false;
    while (!endNow) {
        while (!pending && !stopping)
            requested.wait(&mutex);
        if (stopping)
            break;
        pending = false;
        busy = true;
        lock.unlock();
        const bool ok = serve(endNow);
        const qint64 size = ok && !(move && !check) ? QFileInfo(destination).size() : 0;
        lock.relock();
        busy = false;
        ended = endNow;
        idle.wakeAll();
        lock.unlock();
        if (ok)
            emit copier->progress(size, size);
        emit copier->finished(!ok);
        lock.relock();
    }
    ended = true;
    running = false;
    idle.wakeAll();
}

// One request, outside the lock: the fields stay as they are until the next setFiles, which
// waits for this one.
bool CopierThread::serve(bool &endNow)
{
    if (check) {
        LOG_DEBUG() << "Checking file" << source << "," << destination;
        const bool ok = operations.checkFile(source, destination);
        endNow = !ok;
        return ok;
    }
    LOG_DEBUG() << "Copying file" << source << "to" << destination;
    const bool ok = move ? operations.moveToBackup(source, destination)
                         : operations.replaceFile(source, destination);
    if (ok) {
        addRollback(source, destination);
        return true;
    }
    const bool ownBackupKept = QFile::exists(CopyHelper::backupOf(source));
    if (!rollback() || ownBackupKept) {
        LOG_DEBUG() << "!!! Backups could not be moved back; they stay in the update folder";
        emit copier->restoreFailed();
    }
    return false;
}
