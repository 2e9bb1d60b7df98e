#ifndef KASTREL_CHECKPROCESS_H
#define KASTREL_CHECKPROCESS_H

// Keeps a program to one running instance: a pid file under an exclusive lock in the
// profiles directory, one per program path. Serves any other lock file the same way.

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

    enum class Lock { Taken, Held, Failed };
    // Takes the exclusive lock of the file at path without waiting, making the file (mode
    // 0600, never through a link) when it is missing. Held: another process holds it.
    Lock lockFile(const QString &path);
    // The descriptor of the lock held, left open across the next program this process
    // starts so that the program shares the lock; -1 when none is held.
    int shareWithChild();
    // Takes over the lock on the file at path that the starting process shared as
    // descriptor; true when the descriptor is that file's and this object holds its lock.
    bool adopt(const QString &path, int descriptor);

    // The pid file of a program path.
    static QString pidFilePath(const QString &program);

protected:
    CheckProcess() = default;

private:
    void release();
    static bool namesDescriptor(const QByteArray &name, int descriptor);

    int descriptor = -1;
    QString heldPath;
};

#endif
