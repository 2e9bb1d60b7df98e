#include "installprogressupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

#include "installprogressupdaterform.h"

InstallProgressUpdaterWidget::InstallProgressUpdaterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new InstallProgressUpdaterForm)
{
    ui->setupUi(this);
    ui->progressBar->setValue(1);
    ui->buttonBox->clear();
    ui->buttonBox->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole)->setEnabled(false);
    ui->buttonBox->addButton(tr("Ukryj"), QDialogButtonBox::AcceptRole);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &InstallProgressUpdaterWidget::accepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &InstallProgressUpdaterWidget::rejected);
    setFixedSize(590, 275);
    show();
}

InstallProgressUpdaterWidget::~InstallProgressUpdaterWidget()
{
    delete ui;
}

void InstallProgressUpdaterWidget::onProgress(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    clock.report(done, total);
    if (timerId == -1) {
        clock.start();
        timerId = startTimer(500);
    }
}

void InstallProgressUpdaterWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    ui->progressBar->setValue(clock.barValue());
    ui->labelProgress->setText(tr("Instalacja ukończona w %1%. Pozostało do końca %2")
                                   .arg(clock.percentage())
                                   .arg(clock.remainingText()));
}

void InstallProgressUpdaterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
