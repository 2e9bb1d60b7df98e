#ifndef UPDATER_INSTALLPROGRESSUPDATERWIDGET_H
#define UPDATER_INSTALLPROGRESSUPDATERWIDGET_H

// The page of the running installation: a progress bar, the percentage and the time left,
// "Ukryj" and a disabled "Anuluj".

#include <QWidget>

#include "progressclock.h"

class InstallProgressUpdaterForm;

class InstallProgressUpdaterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InstallProgressUpdaterWidget(QWidget *parent = nullptr);
    ~InstallProgressUpdaterWidget() override;

signals:
    void accepted();
    void rejected();

public slots:
    void onProgress(qint64 done, qint64 total);

protected:
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    InstallProgressUpdaterForm *ui;
    ProgressClock clock;
    int timerId = -1;
};

#endif
