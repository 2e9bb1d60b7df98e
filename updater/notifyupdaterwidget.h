#ifndef UPDATER_NOTIFYUPDATERWIDGET_H
#define UPDATER_NOTIFYUPDATERWIDGET_H

// The page that offers the update: the installed and the new version, a link to the change
// notes, "Pobierz" and "Pobierz później".

#include <QFont>

#include "updaterpage.h"

class NotifyUpdaterForm;

class NotifyUpdaterWidget : public UpdaterPage
{
    Q_OBJECT
public:
    explicit NotifyUpdaterWidget(QWidget *parent = nullptr);
    ~NotifyUpdaterWidget() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    NotifyUpdaterForm *ui;
    QFont actualFont;
    QFont newFont;
    QFont linkFont;
};

#endif
