/*
 * Clicks through the updater's pages and message boxes when a drive mode is set. The mode lives in
 * one function-local static string, and an empty string means off. Each press is queued on a
 * zero-delay timer, so it runs once the event loop resumes after the page or box is shown.
 */
#include "autopilot.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTimer>

#include <logline.h>

#include "notifyupdaterwidget.h"
#include "reportupdaterwidget.h"

namespace {

QString &driveMode()
{
    static QString set;
    return set;
}

void press(QWidget *page, QDialogButtonBox::ButtonRole role)
{
    QTimer::singleShot(0, page, [page, role] {
        auto *box = page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *button : box->buttons()) {
            // The first enabled button with the wanted role is clicked; if none matches, nothing
            // happens.
            if (box->buttonRole(button) == role && button->isEnabled()) {
                LOG_DEBUG() << "Pressing" << button->text();
                button->click();
                return;
            }
        }
    });
}

} // namespace

void AutoPilot::setDrive(const QString &mode)
{
    driveMode() = mode;
}

bool AutoPilot::isOn()
{
    return !driveMode().isEmpty();
}

void AutoPilot::pageShown(QWidget *page)
{
    if (!isOn())
        return;
    // Because this flag is static, "reinstall" accepts only the first report offering more than
    // one button; every later report gets Reject.
    static bool reinstalled = false;
    if (qobject_cast<NotifyUpdaterWidget *>(page)) {
        press(page, driveMode() == QLatin1String("later") ? QDialogButtonBox::RejectRole : QDialogButtonBox::AcceptRole);
    } else if (qobject_cast<ReportUpdaterWidget *>(page)) {
        auto *box = page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        const bool offersReinstall = box->buttons().size() > 1;
        if (driveMode() == QLatin1String("reinstall") && offersReinstall && !reinstalled) {
            reinstalled = true;
            press(page, QDialogButtonBox::AcceptRole);
        } else {
            press(page, QDialogButtonBox::RejectRole);
        }
    }
}

int AutoPilot::exec(QMessageBox &box)
{
    if (isOn()) {
        // Queued before exec, the timer fires inside the box's own loop and closes it with Ok.
        QTimer::singleShot(0, &box, [&box] {
            LOG_DEBUG() << "Answering box" << box.text();
            box.done(QMessageBox::Ok);
        });
    }
    return box.exec();
}
