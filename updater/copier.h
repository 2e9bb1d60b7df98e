#ifndef UPDATER_COPIER_H
#define UPDATER_COPIER_H

// Carries out the install side's changes to installed files on a worker thread, and owns the
// channel to the elevated installer program that takes over where the program's own rights
// do not reach.

#include <QDir>
#include <QObject>
#include <QSharedMemory>
#include <QString>

#include <atomic>
#include <memory>

class CheckProcess;
class CopierThread;

class Copier : public QObject
{
    Q_OBJECT
public:
    explicit Copier(QObject *parent = nullptr);
    // Ends the worker and waits for it, then tells the installer to end.
    ~Copier() override;

    // Hand one request to the worker; the outcome comes as progress then finished(false), or
    // as finished(true). Every check comes before the first copy: the checked files are the
    // installation, and copies follow them in order. After a failed check the worker has
    // ended: later requests fail at once. A failed copy undoes every change of the
    // installation.
    void check(const QString &source, const QString &destination);
    void copy(const QString &source, const QString &destination, bool move);

    // The folder the installation changes (the current one unless set) and the update
    // folder its new files come from ("update" beside the running program unless set). The
    // installer program may touch nothing else.
    void setDirectories(const QString &installation, const QString &updateFolder);
    QString installation() const;
    QString updateFolder() const;
    // In the calling thread, while no request runs: undoes an installation that did not
    // finish. True when nothing of one is left.
    bool repair();

    // In the worker thread: starts the installer unless it runs already; a run starts it at
    // most twice.
    void startInstaller();
    bool isInstallerStarted() const;
    // In the worker thread: one command to the installer; true when it answered "DONE".
    // Fails at once when the installer has ended.
    bool exchange(const QString &operation, const QString &from, const QString &to);

    // The segment's key: "VelmoraInstaller" and a random suffix of this run.
    QString installerKey() const;
    // "velmoraIn.exe" beside the running program unless set.
    void setInstallerProgram(const QString &path);
    // How long an exchange waits for the installer's answer; 30000 ms unless set.
    void setExchangeTimeout(int milliseconds);

    // Removes, from directory, the channel files of runs that have ended and their segments.
    static void removeDeadChannels(const QDir &directory);

signals:
    void finished(bool error);
    void progress(qint64 done, qint64 total);
    // The old version could not be put back: the next run of the update program does it.
    void restoreFailed();

private:
    bool openChannel();
    void installerGone();

    QSharedMemory segment;
    QString installerProgram;
    QString installationFolder;
    QString update;
    QString channelFile;
    std::unique_ptr<CheckProcess> channelLock;
    std::atomic<bool> installerStarted{false};
    std::atomic<qint64> installerPid{0};
    std::atomic<int> installerStarts{0};
    std::atomic<int> exchangeTimeout{30000};
    CopierThread *worker;

    friend class CopierThread;
};

#endif
