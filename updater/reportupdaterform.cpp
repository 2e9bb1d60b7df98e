/*
 * Builds the page shown after an installation: title, message, a row with an arrow and the
 * new-version badge, a link to the new features, and two icons. setupUi creates the widgets on a
 * 594 by 281 page and ends with retranslateUi. That method writes the text of every label the page
 * has, so calling it again replaces any text set on them since.
 */
#include "reportupdaterform.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include "formparts.h"

using namespace FormParts;

void ReportUpdaterForm::setupUi(QWidget *page)
{
    prepare(page, "ReportUpdaterWidget", QSize(594, 281));
    labelTitle = titleLabel(page, "labelTitle");
    labelLineUp = imageLabel(page, "labelLineUp", QRect(10, 30, 569, 16), LineImage);
    labelLineDown = imageLabel(page, "labelLineDown", QRect(10, 200, 569, 16), LineImage);
    buttonBox = FormParts::buttonBox(page, true);
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 50, 561, 16));
    labelText1->setFont(verdana());
    labelText1->setStyleSheet(QLatin1String(BodyStyleB));
    labelText1->setWordWrap(true);
    labelLink = FormParts::label(page, "labelLink", QRect(10, 130, 569, 20));
    // The label itself opens the features link in the system's browser.
    labelLink->setOpenExternalLinks(true);

    // The row is 50 pixels high. The arrow comes first, the badge keeps a fixed height, and the
    // spacer holds both at the left.
    horizontalLayout = row(page, QRect(10, 80, 561, 50), &horizontalLayoutWidget);
    labelIconArrow = imageLabel(horizontalLayoutWidget, "labelIconArrow", QRect(), ArrowImage);
    horizontalLayout->addWidget(labelIconArrow);
    labelNewVersion = FormParts::label(horizontalLayoutWidget, "labelNewVersion", QRect());
    labelNewVersion->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    labelNewVersion->setFont(boldVerdana());
    labelNewVersion->setStyleSheet(QLatin1String(BadgeStyle));
    horizontalLayout->addWidget(labelNewVersion);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);

    icon = imageLabel(page, "icon", QRect(520, 10, 48, 48), IconImage);
    // The 31-pixel error icon sits over the lower right corner of the 48-pixel icon placed at
    // 520,10.
    iconError = imageLabel(page, "iconError", QRect(540, 30, 31, 31), ErrorImage);

    retranslateUi(page);
}

void ReportUpdaterForm::retranslateUi(QWidget *page)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ReportUpdaterWidget", text); };
    page->setWindowTitle(tr("Form"));
    labelTitle->setText(tr("<b>Program zainstalowany</b>"));
    labelLineUp->setText(QString());
    labelLineDown->setText(QString());
    labelText1->setText(tr("Twój program został pomyślnie zaktualizowany."));
    labelLink->setStyleSheet(tr(LinkStyle));
    labelLink->setText(tr("<a href=\"https://www.velmora.pl/pl/linker/direct/destination/about\">"
                          "Poznaj nowe funkcje w programie velmora</a>"));
    labelIconArrow->setText(QString());
    labelNewVersion->setText(tr("Nowa wersja: 1.1.2"));
    icon->setText(QString());
    iconError->setText(QString());
}
