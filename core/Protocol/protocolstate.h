#ifndef HOLLET_PROTOCOL_PROTOCOLSTATE_H
#define HOLLET_PROTOCOL_PROTOCOLSTATE_H

// The presence scale of accounts and contacts, its ranking for sorting and its names.

#include <QString>

namespace Protocol {

enum State : int {
    StateUnset = 0,
    StateOffline = 1,
    StateAvailable = 2,
    StateDoNotDisturb = 3,
    StateInvisible = 4,
    StateAway = 5,
    StateExtendedAway = 6,
    StateMobile = 7,
    StateTune = 8,
    StatePrimitives = 9
};

// 1 when first ranks above second, -1 when below, 0 when they rank the same: available,
// do not disturb, away and extended away first, then invisible, then everything else.
int StateCompare(State first, State second);

// The display name of a state; empty for states without one.
QString getStateAsString(State state);

} // namespace Protocol

#endif
