/*
 * Turns the stream of reports into runs. The first valid report starts a run and a half-second
 * refresh timer, later reports go to reported, and a report that arrives after endRun starts a new
 * run.
 */
#include "progresspage.h"

#include <QTimerEvent>

ProgressPage::ProgressPage(QWidget *parent)
    : UpdaterPage(parent)
{
}

void ProgressPage::onProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    clock.report(done, total);
    if (timerId != -1) {
        reported();
        return;
    }
    runStarted();
    clock.start();
    timerId = startTimer(500);
}

void ProgressPage::endRun()
{
    killTimer(timerId);
    timerId = -1;
}

void ProgressPage::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        refresh();
    else
        UpdaterPage::timerEvent(event);
}
