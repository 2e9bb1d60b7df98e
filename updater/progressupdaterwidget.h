#ifndef UPDATER_PROGRESSUPDATERWIDGET_H
#define UPDATER_PROGRESSUPDATERWIDGET_H

// The page of a running download (of the update's files, or of the full installer): its
// size, a progress bar, the percentage and the time left, "Ukryj" and "Anuluj".

#include <QWidget>

#include "progressclock.h"

class ProgressUpdaterForm;

class ProgressUpdaterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressUpdaterWidget(QWidget *parent = nullptr);
    ~ProgressUpdaterWidget() override;

    // Switches the texts to the full installer's download.
    void setupInstaller();

signals:
    void accepted();
    void rejected();

public slots:
    // One report of the current run, in bytes.
    void onProgress(qint64 done, qint64 total);

protected:
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ProgressUpdaterForm *ui;
    ProgressClock clock;
    int timerId = -1;
};

#endif
