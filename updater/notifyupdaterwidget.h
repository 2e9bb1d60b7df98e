#ifndef UPDATER_NOTIFYUPDATERWIDGET_H
#define UPDATER_NOTIFYUPDATERWIDGET_H

// The page that offers the update: the installed and the new version, a link to the change
// notes, "Pobierz" and "Pobierz później".

#include <QFont>
#include <QWidget>

class NotifyUpdaterForm;

class NotifyUpdaterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NotifyUpdaterWidget(QWidget *parent = nullptr);
    ~NotifyUpdaterWidget() override;

signals:
    void accepted();
    void rejected();

public slots:
    void openLink(const QString &address);

protected:
    void changeEvent(QEvent *event) override;

private:
    NotifyUpdaterForm *ui;
    QFont actualFont;
    QFont newFont;
    QFont linkFont;
};

#endif
