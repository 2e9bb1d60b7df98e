#ifndef UPDATER_PROGRESSPAGE_H
#define UPDATER_PROGRESSPAGE_H

// A page that follows a running transfer: it keeps the last report and redraws itself every
// half second while a run lasts.

#include "progressclock.h"
#include "updaterpage.h"

class ProgressPage : public UpdaterPage
{
    Q_OBJECT
public:
    explicit ProgressPage(QWidget *parent = nullptr);

public slots:
    // One report of the current run; a report without a total is passed over.
    void onProgress(qint64 done, qint64 total);

protected:
    // The first report of a run has been stored; the refresh timer starts after this.
    virtual void runStarted() {}
    // A later report has been stored.
    virtual void reported() {}
    virtual void refresh() = 0;

    bool isRunning() const { return timerId != -1; }
    void endRun();
    void timerEvent(QTimerEvent *event) override;

    ProgressClock clock;

private:
    int timerId = -1;
};

#endif
