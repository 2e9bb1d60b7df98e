#ifndef UPDATER_UPDATERWINDOWFORM_H
#define UPDATER_UPDATERWINDOWFORM_H

// The update window's form: its central widget and that widget's empty layout.

class QMainWindow;
class QVBoxLayout;
class QWidget;

class UpdaterWindowForm
{
public:
    void setupUi(QMainWindow *window);

    QWidget *centralWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
};

#endif
