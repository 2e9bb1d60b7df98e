#include "progressupdaterform.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>

#include "formparts.h"

using namespace FormParts;

void ProgressUpdaterForm::setupUi(QWidget *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ProgressUpdaterWidget"));
    page->resize(600, 283);
    buttonBox = new QDialogButtonBox(page);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(QRect(400, 210, 170, 30));
    buttonBox->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    buttonBox->setLayoutDirection(Qt::RightToLeft);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(false);
    labelTitle = FormParts::label(page, "labelTitle", QRect(10, 10, 569, 21));
    labelTitle->setFont(verdana());
    labelTitle->setStyleSheet(QLatin1String(TitleStyle));
    labelLineUp = imageLabel(page, "labelLineUp", QRect(10, 30, 569, 16), LineImage);
    labelLineDown = imageLabel(page, "labelLineDown", QRect(10, 200, 561, 16), LineImage);
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 60, 567, 16));
    labelText1->setFont(verdana());
    labelText1->setStyleSheet(QLatin1String(BodyStyleC));
    labelText1->setWordWrap(true);
    progressBar = new QProgressBar(page);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(QRect(20, 120, 531, 21));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    label = imageLabel(page, "label", QRect(520, 10, 48, 48), IconImage);

    horizontalLayoutWidget = new QWidget(page);
    horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    horizontalLayoutWidget->setGeometry(QRect(20, 150, 531, 22));
    horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    labelProgress = FormParts::label(horizontalLayoutWidget, "labelProgress", QRect());
    labelProgress->setFont(verdana());
    labelProgress->setStyleSheet(QLatin1String(BodyStyleC));
    labelProgress->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(labelProgress);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    labelSize = FormParts::label(horizontalLayoutWidget, "labelSize", QRect());
    labelSize->setStyleSheet(QLatin1String(BodyStyleA));
    labelSize->setText(QStringLiteral("Rozmiar aktualizacji:"));
    horizontalLayout->addWidget(labelSize);

    retranslateUi(page);
}

void ProgressUpdaterForm::retranslateUi(QWidget *page)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ProgressUpdaterWidget", text); };
    page->setWindowTitle(tr("Form"));
    labelTitle->setText(tr("<b>Pobieranie aktualizacji</b>"));
    labelLineUp->setText(QString());
    labelLineDown->setText(QString());
    labelText1->setText(tr("Proszę czekać, aż aktualizacja velmora zostanie pobrana."));
    label->setText(QString());
    labelProgress->setText(tr("Pobrano"));
}
