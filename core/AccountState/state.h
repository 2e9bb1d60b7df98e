#ifndef HOLLET_STATE_H
#define HOLLET_STATE_H

// One presence value: the presence, its description, and the account's and the state's
// display names, which take no part in comparisons.

#include <QMetaType>
#include <QString>

#include "Protocol/protocolstate.h"

class State
{
public:
    // Presence 0 with empty texts: the value of an account that has no record.
    State() = default;
    // The order of the arguments is not the order of the fields.
    State(Protocol::State state, QString stateName, QString description, QString accountName);

    // Same presence and same description (case-sensitive; a null text equals an empty one).
    bool operator==(const State &other) const;
    bool operator!=(const State &other) const;

    Protocol::State state = Protocol::StateUnset;
    QString description;
    QString accountName;
    QString stateName;
};

Q_DECLARE_METATYPE(State)

#endif
