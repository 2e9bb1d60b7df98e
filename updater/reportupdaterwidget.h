#ifndef UPDATER_REPORTUPDATERWIDGET_H
#define UPDATER_REPORTUPDATERWIDGET_H

// The page that ends an update: success with the new version and a link to the news, or
// failure with the error, a contact link and "Zainstaluj ponownie".

#include <QFont>

#include "updaterpage.h"

class ReportUpdaterForm;

class ReportUpdaterWidget : public UpdaterPage
{
    Q_OBJECT
public:
    explicit ReportUpdaterWidget(QWidget *parent = nullptr);
    ~ReportUpdaterWidget() override;

public slots:
    // An empty error gives the success report, any other text the failure report.
    void setup(const QString &error);

protected:
    void changeEvent(QEvent *event) override;

private:
    ReportUpdaterForm *ui;
    QFont titleFont;
    QFont textFont;
    QFont linkFont;
    QString newsAddress;
    QString contactAddress;
};

#endif
