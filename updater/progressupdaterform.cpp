/*
 * Builds the download page from FormParts helpers. setupUi creates the widgets at fixed places on
 * a 600 by 283 page and then calls retranslateUi to write the texts. The size label gets its text
 * in setupUi and retranslateUi never touches it, so the size shown once a run has started stays
 * through a language change. labelProgress, by contrast, is reset to "Pobrano".
 */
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
    prepare(page, "ProgressUpdaterWidget", QSize(600, 283));
    buttonBox = FormParts::buttonBox(page, true);
    labelTitle = titleLabel(page, "labelTitle");
    labelLineUp = imageLabel(page, "labelLineUp", QRect(10, 30, 569, 16), LineImage);
    labelLineDown = imageLabel(page, "labelLineDown", QRect(10, 200, 561, 16), LineImage);
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 60, 567, 16));
    labelText1->setFont(verdana());
    labelText1->setStyleSheet(QLatin1String(BodyStyleC));
    labelText1->setWordWrap(true);
    progressBar = FormParts::progressBar(page);
    label = imageLabel(page, "label", QRect(520, 10, 48, 48), IconImage);

    // Progress text on the left and size on the right; the expanding spacer between them takes up
    // the free width.
    horizontalLayout = row(page, QRect(20, 150, 531, 22), &horizontalLayoutWidget);
    labelProgress = FormParts::label(horizontalLayoutWidget, "labelProgress", QRect());
    labelProgress->setFont(verdana());
    labelProgress->setStyleSheet(QLatin1String(BodyStyleC));
    // Plain text, so the percent sign and the time in the progress line are shown as they are
    // written.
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
    // Every text is looked up under the ProgressUpdaterWidget context, whichever class calls this.
    const auto tr = [](const char *text) { return QCoreApplication::translate("ProgressUpdaterWidget", text); };
    page->setWindowTitle(tr("Form"));
    labelTitle->setText(tr("<b>Pobieranie aktualizacji</b>"));
    labelLineUp->setText(QString());
    labelLineDown->setText(QString());
    labelText1->setText(tr("Proszę czekać, aż aktualizacja velmora zostanie pobrana."));
    label->setText(QString());
    labelProgress->setText(tr("Pobrano"));
}
