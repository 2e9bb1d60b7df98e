/*
 * Holds the download page's widgets as pointers that setupUi fills; each is null before that, and
 * the form, having no destructor, deletes none of them.
 */
#ifndef UPDATER_PROGRESSUPDATERFORM_H
#define UPDATER_PROGRESSUPDATERFORM_H

// The form of the download page: title, progress bar, progress and size texts, buttons.

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QSpacerItem;
class QWidget;

class ProgressUpdaterForm
{
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    QDialogButtonBox *buttonBox = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *labelLineUp = nullptr;
    QLabel *labelLineDown = nullptr;
    QLabel *labelText1 = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *label = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labelProgress = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *labelSize = nullptr;
};

#endif
