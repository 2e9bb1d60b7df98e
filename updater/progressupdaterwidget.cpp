#include "progressupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimerEvent>

#include "progressupdaterform.h"

ProgressUpdaterWidget::ProgressUpdaterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new ProgressUpdaterForm)
{
    ui->setupUi(this);
    ui->progressBar->setValue(1);
    ui->buttonBox->clear();
    ui->buttonBox->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole);
    ui->buttonBox->addButton(tr("Ukryj"), QDialogButtonBox::AcceptRole);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ProgressUpdaterWidget::accepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &ProgressUpdaterWidget::rejected);
    setFixedSize(590, 275);
    show();
}

ProgressUpdaterWidget::~ProgressUpdaterWidget()
{
    delete ui;
}

void ProgressUpdaterWidget::setupInstaller()
{
    ui->labelTitle->setText(tr("Pobieranie instalatora"));
    ui->labelText1->setText(tr("Proszę czekać, aż instalator velmora zostanie pobrany."));
    ui->labelSize->setText(tr("Rozmiar instalatora:"));
}

void ProgressUpdaterWidget::onProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    clock.report(done, total);
    if (timerId == -1) {
        if (total > 99999999)
            ui->labelSize->setText(tr("Rozmiar aktualizacji: %1 MB").arg(double(total) / 1000000.0, 0, 'f', 2));
        else
            ui->labelSize->setText(tr("Rozmiar aktualizacji: %1 KB").arg(double(total) / 1000.0, 0, 'f', 2));
        refresh();
        clock.start();
        timerId = startTimer(500);
    } else if (done == total) {
        killTimer(timerId);
        timerId = -1;
    }
}

void ProgressUpdaterWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        refresh();
    else
        QWidget::timerEvent(event);
}

void ProgressUpdaterWidget::refresh()
{
    ui->progressBar->setValue(clock.barValue());
    ui->labelProgress->setText(
        tr("Pobrano %1%. Pozostało do końca %2").arg(clock.percentage()).arg(clock.remainingText()));
}

void ProgressUpdaterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
