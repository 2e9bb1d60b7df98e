#ifndef UPDATER_AUTOPILOT_H
#define UPDATER_AUTOPILOT_H

// Drives the program in runs of the whole program under test. Once a drive is set, every
// message box is answered with its default button and the window's pages press their own
// buttons:
//   "update"     "Pobierz" on the offer, "Zamknij" on the report;
//   "reinstall"  as "update", but "Zainstaluj ponownie" on the first failure report;
//   "later"      "Pobierz później".
// Only the programs built for the tests set one; without it nothing here acts.

class QMessageBox;
class QString;
class QWidget;

class AutoPilot
{
public:
    AutoPilot() = delete;

    static void setDrive(const QString &mode);
    static bool isOn();
    // A page has been shown (a report page: filled in).
    static void pageShown(QWidget *page);
    // Runs the box modally and returns its result.
    static int exec(QMessageBox &box);
};

#endif
