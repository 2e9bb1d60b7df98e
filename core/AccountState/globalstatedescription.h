#ifndef HOLLET_GLOBALSTATEDESCRIPTION_H
#define HOLLET_GLOBALSTATEDESCRIPTION_H

// The global status description that the main program shows, with the accounts that share it.

#include <QString>

#include "AccountState/globalstate.h"

class GlobalStateDescription : public GlobalState
{
public:
    GlobalStateDescription() = default;

    // Sets the description to value.toString() and announces it.
    void changeGlobal(QVariant value) override;
    QString getDescription() const;

    QString description;
};

#endif
