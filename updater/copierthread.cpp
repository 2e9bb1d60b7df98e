#include "copierthread.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <fileaccess.h>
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
        const bool ok = plan() && operations.checkFile(source, destination);
        endNow = !ok;
        return ok;
    }
    LOG_DEBUG() << "Copying file" << source << "to" << destination;
    if (install())
        return true;
    InstallJournal journal(copier->installation(), copier->updateFolder(), operations);
    if (!journal.repair()) {
        LOG_DEBUG() << "!!! The old version could not be put back; the next run of the update program does it";
        emit copier->restoreFailed();
    }
    // Nothing more of this installation is carried out.
    next = planned.size() + 1;
    return false;
}

// A checked file joins the plan while no file has been installed; it must lie in its folder.
bool CopierThread::plan()
{
    const QString name = QDir(copier->installation()).relativeFilePath(destination);
    const QString journalFolder = InstallJournal::folderName();
    const bool confined = FileAccess::liesWithin(copier->updateFolder(), source)
        && FileAccess::liesWithin(copier->installation(), destination) && name != journalFolder
        && !name.startsWith(journalFolder + QLatin1Char('/'));
    if (next > 0 || !confined) {
        LOG_DEBUG() << "!!! Not to be installed:" << source << destination;
        return false;
    }
    planned.append(qMakePair(source, destination));
    return true;
}

// Writes the journal of the plan before the first change.
bool CopierThread::begin()
{
    QList<InstallJournal::Entry> entries;
    const QDir installation(copier->installation());
    for (const auto &pair : qAsConst(planned)) {
        const QFileInfo target(pair.second);
        InstallJournal::Entry entry{installation.relativeFilePath(pair.second), target.exists() || target.isSymLink()};
        for (QFileInfo folder(target.absolutePath()); !entry.existed && !folder.exists() && !folder.isSymLink();
             folder.setFile(folder.absolutePath()))
            ++entry.madeFolders;
        entries.append(entry);
    }
    InstallJournal journal(copier->installation(), copier->updateFolder(), operations);
    return journal.open(entries);
}

bool CopierThread::install()
{
    if (next >= planned.size() || planned.at(next) != qMakePair(source, destination)) {
        LOG_DEBUG() << "!!! Not in the installation's plan:" << source << destination;
        return false;
    }
    if (next == 0 && !begin())
        return false;
    InstallJournal journal(copier->installation(), copier->updateFolder(), operations);
    const QString step = QString::number(next);
    // A link where the new file goes is never written through: it is moved aside as it is.
    if (!operations.moveAside(destination, journal.backupOf(next)))
        return false;
    InstallJournal::stepDone(QLatin1String("move ") + step);
    if (!move) {
        if (!FileAccess::liesWithin(copier->installation(), destination) || !operations.install(source, destination))
            return false;
        InstallJournal::stepDone(QLatin1String("copy ") + step);
    }
    if (++next == planned.size())
        return journal.close();
    return true;
}
