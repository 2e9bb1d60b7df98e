/*
 * Gives every update page a way to open links and to pass on its buttons.
 */
#include "updaterpage.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QUrl>

UpdaterPage::UpdaterPage(QWidget *parent)
    : QWidget(parent)
{
}

void UpdaterPage::openLink(const QString &address)
{
    // TolerantMode also accepts an address with small faults, such as unescaped spaces.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void UpdaterPage::takeButtons(QDialogButtonBox *box)
{
    connect(box, &QDialogButtonBox::accepted, this, &UpdaterPage::accepted);
    connect(box, &QDialogButtonBox::rejected, this, &UpdaterPage::rejected);
    setFixedSize(590, 275);
}
