#ifndef KASTREL_CHECKPROCESS_H
#define KASTREL_CHECKPROCESS_H

// Keeps a program to one running instance: a pid file under an exclusive lock in the
// profiles directory, one per program path.

#include <QString>
#include <QStringList>

class CheckProcess
{
public:
    static CheckProcess *createCheckProcess();
    virtual ~CheckProcess();

    CheckProcess(const CheckProcess &) = delete;
    CheckProcess &operator=(const CheckProcess &) = delete;

    // programs: the running program's path first; the watching program after it is not
    // examined. True when another process holds the first program's lock, so that this run
    // must not go on; otherwise this object holds the lock until it goes or rmPidFile.
    virtual bool check(const QStringList &programs);
    // Removes the pid file this object holds and lets the lock go.
    void rmPidFile();

    // The pid file of a program path.
    static QString pidFilePath(const QString &program);

protected:
    CheckProcess() = default;

private:
    void release();

    int descriptor = -1;
    QString heldPath;
};

#endif
