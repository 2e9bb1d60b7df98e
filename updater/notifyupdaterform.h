/*
 * Holds the widgets of the update-offer page as pointers that setupUi fills; each is null until
 * then, and the form, having no destructor, deletes none of them.
 */
#ifndef UPDATER_NOTIFYUPDATERFORM_H
#define UPDATER_NOTIFYUPDATERFORM_H

// The form of the page that offers an update: title, versions, notes link and buttons.

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QWidget;

class NotifyUpdaterForm
{
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    QLabel *labelTitle_2 = nullptr;
    QLabel *lineUp = nullptr;
    QLabel *arrowDown = nullptr;
    QLabel *labelLink = nullptr;
    QLabel *labelText2 = nullptr;
    QLabel *labelText1 = nullptr;
    QLabel *label = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labelActualVersion = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *labelIconArrow = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;
    QLabel *labelNewVersion = nullptr;
    QSpacerItem *horizontalSpacer_3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

#endif
