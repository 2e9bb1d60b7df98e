#ifndef UPDATER_AUTOPILOT_H
#define UPDATER_AUTOPILOT_H

// A switch for runs of the whole program under test. With the variable VELMORA_UPDATER_DRIVE
// set, every message box is answered with its default button and the window's pages press
// their own buttons:
//   "update"     "Pobierz" on the offer, "Zamknij" on the report;
//   "reinstall"  as "update", but "Zainstaluj ponownie" on the first failure report;
//   "later"      "Pobierz później".
// Without it nothing here acts.

class QMessageBox;
class QWidget;

class AutoPilot
{
public:
    AutoPilot() = delete;

    static bool isOn();
    // A page has been shown (a report page: filled in).
    static void pageShown(QWidget *page);
    // Runs the box modally and returns its result.
    static int exec(QMessageBox &box);
};

#endif
