#ifndef UPDATER_COPIER_H
#define UPDATER_COPIER_H

// Carries out the install side's changes to installed files on a worker thread, and owns the
// channel to the elevated installer program that takes over where the program's own rights
// do not reach.

#include <QObject>
#include <QSharedMemory>
#include <QString>

#include <atomic>

class CopierThread;

class Copier : public QObject
{
    Q_OBJECT
public:
    explicit Copier(QObject *parent = nullptr);
    // Ends the worker and waits for it, then tells the installer to end.
    ~Copier() override;

    // Hand one request to the worker; the outcome comes as progress then finished(false), or
    // as finished(true). After a failed check the worker has ended: later requests fail at
    // once. A failed replace or move-aside first moves back every earlier success.
    void check(const QString &source, const QString &destination);
    void copy(const QString &source, const QString &destination, bool move);

    // In the worker thread: starts the installer unless it runs already.
    void startInstaller();
    bool isInstallerStarted() const;
    // In the worker thread: one command to the installer; true when it answered "DONE".
    bool exchange(const QString &operation, const QString &from, const QString &to);

    // The segment's key: "VelmoraInstaller" and a random suffix of this run.
    QString installerKey() const;
    // "velmoraIn.exe" beside the running program unless set.
    void setInstallerProgram(const QString &path);
    // How long an exchange waits for the installer's answer; 30000 ms unless set.
    void setExchangeTimeout(int milliseconds);

signals:
    void finished(bool error);
    void progress(qint64 done, qint64 total);
    // A backup could not be moved back: the copy of the update program must be kept.
    void restoreFailed();

private:
    QSharedMemory segment;
    QString installerProgram;
    std::atomic<bool> installerStarted{false};
    std::atomic<int> exchangeTimeout{30000};
    CopierThread *worker;

    friend class CopierThread;
};

#endif
