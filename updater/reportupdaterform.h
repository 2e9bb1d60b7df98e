/*
 * Declares the report page's widgets as public pointers that ReportUpdaterWidget reads and fills.
 * setupUi builds them on a page, and retranslateUi renews their texts on a language change.
 */
#ifndef UPDATER_REPORTUPDATERFORM_H
#define UPDATER_REPORTUPDATERFORM_H

// The form of the report page: outcome title and text, new version, link, icons, buttons.

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QWidget;

class ReportUpdaterForm
{
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    // Every pointer starts as null; ReportUpdaterWidget calls setupUi before it touches any of
    // them.
    QLabel *labelTitle = nullptr;
    QLabel *labelLineUp = nullptr;
    QLabel *labelLineDown = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *labelText1 = nullptr;
    QLabel *labelLink = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labelIconArrow = nullptr;
    QLabel *labelNewVersion = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *icon = nullptr;
    QLabel *iconError = nullptr;
};

#endif
