#ifndef HOLLET_GLOBALSTATEICON_H
#define HOLLET_GLOBALSTATEICON_H

// The presence behind the main program's status icon: the state of the main account that
// changed last.

#include "AccountState/globalstate.h"
#include "Protocol/protocolstate.h"

class GlobalStateIcon : public GlobalState
{
public:
    GlobalStateIcon() = default;

    // Sets the state to value.toInt() and announces it.
    void changeGlobal(QVariant value) override;
    Protocol::State getState() const;
    // Stores the state as "userconfig.laststatus.status" of the profile's settings (in
    // memory; the settings' owner writes the file). The icon's own state is not used.
    void saveGlobalState(Protocol::State saved);

    // 0 until a main account changes.
    int state = Protocol::StateUnset;
};

#endif
