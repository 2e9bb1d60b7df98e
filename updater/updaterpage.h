#ifndef UPDATER_UPDATERPAGE_H
#define UPDATER_UPDATERPAGE_H

// What the update window's pages share: their buttons, whose accept and reject they pass on
// as their own signals, their fixed size, and opening a link in the desktop's browser.

#include <QWidget>

class QDialogButtonBox;

class UpdaterPage : public QWidget
{
    Q_OBJECT
public:
    explicit UpdaterPage(QWidget *parent = nullptr);

signals:
    void accepted();
    void rejected();

public slots:
    void openLink(const QString &address);

protected:
    // Passes the box's accepted() and rejected() on and fixes the page's size.
    void takeButtons(QDialogButtonBox *box);
};

#endif
