#ifndef UPDATER_COPIERTHREAD_H
#define UPDATER_COPIERTHREAD_H

// The Copier's worker: carries out one request at a time, outside the GUI thread. The
// checked files are the installation's plan: the first copy writes the journal of them, each
// copy keeps the old version beside the installation, the last closes the journal, and a
// failure undoes every change from the journal.

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include "copyhelper.h"
#include "installjournal.h"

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

protected:
    void run() override;

private:
    bool serve(bool &ended);
    bool plan();
    bool install();
    bool begin();

    Copier *copier;
    CopyHelper operations;
    // Source and destination of every checked file, in order; the next one to install.
    QList<QPair<QString, QString>> planned;
    int next = 0;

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
