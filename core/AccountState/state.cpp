/*
 * Builds presence values and compares them; two values that differ only in their account or state
 * display names compare equal.
 */
#include "AccountState/state.h"

State::State(Protocol::State state, QString stateName, QString description, QString accountName)
    : state(state)
    , description(std::move(description))
    , accountName(std::move(accountName))
    , stateName(std::move(stateName))
{
}

bool State::operator==(const State &other) const
{
    return state == other.state && description.compare(other.description) == 0;
}

bool State::operator!=(const State &other) const
{
    return !(*this == other);
}
