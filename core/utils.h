#ifndef HOLLET_UTILS_H
#define HOLLET_UTILS_H

// The application's dealings with the system around it: starting at log-in (the Windows Run
// value, the Mac OS X login items, the Linux desktop entry text), the countries list of the
// data directory, and the start of the update program.

#include <QString>
#include <QStringList>

#include <functional>

class Utils
{
public:
    Utils() = delete;

    // Registers the main program under the current user's Run value "velmora", or removes
    // that value. True when nothing needed doing or the change was stored.
    static bool setRunAtStartup(bool run);
    // Adds a login item for the application bundle to the user's login-window list, or
    // removes the first one for it. The list is rewritten only once it was read and parsed;
    // false when it was missing, unreadable or could not be written.
    static bool setMacStartup();
    static bool unsetMacStartup();

    // The non-empty entries of one column of the data directory's "files/countries.txt",
    // in code-unit order: the column whose header cell reads as the number, otherwise the
    // column at that index (a negative one counts from the end of each record).
    static QStringList getCountriesList(int column);

    // Starts "Updater.exe" detached, without arguments, in the application directory; a
    // failed start is shown in a warning box.
    static void startUpdater();

    // Shows a warning box (title, text); tests put their own presenter in its place, and an
    // empty one brings the message box back.
    using WarningPresenter = std::function<void(const QString &title, const QString &text)>;
    static void setWarningPresenter(WarningPresenter presenter);

    // The data directory, one native separator, the folder and another separator.
    static QString dataSubdirectory(const QString &folder);
};

// The text of a Linux desktop entry that starts the main program; nothing writes it.
extern QString __VelmoraDesktop;

#endif
