/*
 * Puts the offer form on an UpdaterPage, replaces its buttons with "Pobierz później" and
 * "Pobierz", writes both versions from UpdaterHelper and sets the label fonts. The form is created
 * with the widget and deleted in its destructor.
 */
#include "notifyupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>

#include <updaterhelper.h>

#include "notifyupdaterform.h"

NotifyUpdaterWidget::NotifyUpdaterWidget(QWidget *parent)
    : UpdaterPage(parent)
    , ui(new NotifyUpdaterForm)
{
    ui->setupUi(this);
    // The box is cleared first, so only these two buttons are in it when takeButtons receives it.
    ui->buttonBox->clear();
    ui->buttonBox->addButton(tr("Pobierz później"), QDialogButtonBox::RejectRole);
    ui->buttonBox->addButton(tr("Pobierz"), QDialogButtonBox::AcceptRole);
    ui->buttonBox->setGeometry(395, 210, 180, 30);
    takeButtons(ui->buttonBox);
    connect(ui->labelLink, &QLabel::linkActivated, this, &NotifyUpdaterWidget::openLink);

    ui->labelActualVersion->setText(QStringLiteral("%1: %2").arg(tr("Obecna wersja"), UpdaterHelper::localVersion()));
    ui->labelNewVersion->setText(QStringLiteral("%1: %2").arg(tr("Nowa wersja"), UpdaterHelper::actualVersion()));

    actualFont.setFamily(QStringLiteral("Verdana"));
    actualFont.setPixelSize(13);
    newFont.setFamily(QStringLiteral("Verdana"));
    newFont.setPixelSize(13);
    // 75 is the value of QFont::Bold. These fonts are set after setupUi, so they replace the fonts
    // the form gave the labels.
    newFont.setWeight(75);
    linkFont.setFamily(QStringLiteral("Verdana"));
    linkFont.setPixelSize(11);
    ui->labelActualVersion->setFont(actualFont);
    ui->labelNewVersion->setFont(newFont);
    ui->labelLink->setFont(linkFont);
}

NotifyUpdaterWidget::~NotifyUpdaterWidget()
{
    delete ui;
}

void NotifyUpdaterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The version labels keep what the constructor wrote, because the form's retranslateUi does
    // not touch them.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
