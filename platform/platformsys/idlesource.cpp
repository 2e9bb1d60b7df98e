/*
 * Reads the user's idle time through the X screen-saver extension. One DisplayConnection, made on
 * the first call and kept for the process, compares DISPLAY on each call and reopens itself when
 * the name has changed.
 */
#include "idlesource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <string>

namespace {

// One connection to the display DISPLAY names, made again when DISPLAY changes.
class DisplayConnection
{
public:
    ~DisplayConnection() { close(); }

    int inactiveSeconds()
    {
        const char *name = std::getenv("DISPLAY");
        const std::string wanted = name ? name : "";
        // opened is set even when opening failed, so a missing display or extension is not tried
        // again until DISPLAY changes.
        if (!opened || wanted != displayName) {
            close();
            open(wanted);
        }
        // No info means no display or no extension, and that counts as not idle.
        if (!info)
            return 0;
        if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
            return -1;
        // idle is in milliseconds: 90500 gives 90.
        return static_cast<int>(info->idle / 1000);
    }

private:
    void open(const std::string &name)
    {
        opened = true;
        displayName = name;
        if (name.empty())
            return;
        display = XOpenDisplay(name.c_str());
        int eventBase = 0;
        int errorBase = 0;
        if (display && XScreenSaverQueryExtension(display, &eventBase, &errorBase))
            info = XScreenSaverAllocInfo();
    }

    void close()
    {
        if (info)
            XFree(info);
        info = nullptr;
        if (display)
            XCloseDisplay(display);
        display = nullptr;
        opened = false;
    }

    bool opened = false;
    std::string displayName;
    Display *display = nullptr;
    XScreenSaverInfo *info = nullptr;
};

} // namespace

int IdleSource::inactiveSeconds()
{
    // Built on the first call; its destructor closes the display at program exit.
    static DisplayConnection connection;
    return connection.inactiveSeconds();
}
