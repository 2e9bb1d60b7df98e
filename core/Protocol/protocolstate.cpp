/*
 * Ranks presence states for sorting and gives each state its translated display name.
 */
#include "protocolstate.h"

#include <QObject>

namespace Protocol {

namespace {

// Folds do not disturb, away and extended away onto available, so StateCompare treats all four as
// one rank.
State rankOf(State state)
{
    switch (state) {
    case StateDoNotDisturb:
    case StateAway:
    case StateExtendedAway:
        return StateAvailable;
    default:
        return state;
    }
}

} // namespace

int StateCompare(State first, State second)
{
    const State a = rankOf(first);
    const State b = rankOf(second);
    if (a == b)
        return 0;
    // Available ranks above anything else and invisible above the rest, and every other pair ties.
    // StateCompare(StateAway, StateInvisible) gives 1, while StateOffline against StateMobile
    // gives 0.
    if (a == StateAvailable)
        return 1;
    if (b == StateAvailable)
        return -1;
    if (a == StateInvisible)
        return 1;
    if (b == StateInvisible)
        return -1;
    return 0;
}

QString getStateAsString(State state)
{
    switch (state) {
    case StateOffline:
        return QObject::tr("rozłączony");
    case StateAvailable:
        return QObject::tr("dostępny");
    case StateDoNotDisturb:
        return QObject::tr("nie przeszkadzać");
    case StateInvisible:
        return QObject::tr("niewidoczny");
    case StateAway:
        return QObject::tr("zajęty");
    case StateExtendedAway:
        return QObject::tr("bardzo zajęty");
    case StateMobile:
        return QObject::tr("MOBILE");
    // StateUnset, StateTune, StatePrimitives and any out-of-range value get an empty string.
    default:
        return QString();
    }
}

} // namespace Protocol
