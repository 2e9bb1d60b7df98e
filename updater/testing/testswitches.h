#ifndef UPDATER_TESTSWITCHES_H
#define UPDATER_TESTSWITCHES_H

// The switches of the update program as the tests build it; the shipped program has none.
// They come from the environment, so the temporary copy that a run starts takes them over:
//   VELMORA_UPDATE_KEY        a file with the public key (PEM) trusted in place of the one
//                             compiled in
//   VELMORA_UPDATER_DRIVE     the window presses its own buttons (AutoPilot)
//   PLATFORMSYS_DENIED_PATHS  paths, separated by the platform's list separator, taken to be
//                             beyond the user's rights (FileAccess)

class TestSwitches
{
public:
    TestSwitches() = delete;

    // Applies every switch that is set.
    static void apply();
};

#endif
