#ifndef UPDATER_COPIERTHREAD_H
#define UPDATER_COPIERTHREAD_H

// The Copier's worker: carries out one check, replace or move-aside request at a time and
// moves earlier replacements back when a later one fails.

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include "copyhelper.h"

class Copier;

class CopierThread : public QThread
{
public:
    explicit CopierThread(Copier *parent);
    ~CopierThread() override;

    // Hands one request over, waiting while the worker is busy with the one before. False,
    // with nothing handed over, when the worker has ended or is stopping.
    bool setFiles(const QString &source, const QString &destination, bool move, bool check);
    // A lasting request to end: the worker finishes what it does and leaves its loop.
    void stop();
    bool isStopping() const;

    void addRollback(const QString &source, const QString &destination);
    // Moves the backup of every earlier success back, oldest first; false when one stays.
    bool rollback();

protected:
    void run() override;

private:
    bool serve(bool &ended);

    Copier *copier;
    CopyHelper operations;
    QList<QPair<QString, QString>> rollbackList;

    mutable QMutex mutex;
    QWaitCondition requested;
    QWaitCondition idle;
    bool running = false;
    bool pending = false;
    bool busy = false;
    bool ended = false;
    bool stopping = false;
    QString source;
    QString destination;
    bool move = false;
    bool check = false;
};

#endif
