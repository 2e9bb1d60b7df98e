#ifndef PLATFORMSYS_IDLESOURCE_H
#define PLATFORMSYS_IDLESOURCE_H

// How long the user has left keyboard and mouse alone, from the X11 screen-saver extension
// of the display that DISPLAY names.

class IdleSource
{
public:
    IdleSource() = delete;

    // Whole seconds since the last user input. 0 ("not idle") when there is no display or
    // it lacks the extension; -1 only when a working display fails the query. Call it from
    // one thread at a time.
    static int inactiveSeconds();
};

#endif
