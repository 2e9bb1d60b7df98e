#ifndef HOLLET_STATESETTINGS_H
#define HOLLET_STATESETTINGS_H

// The status options of "userconfig.status" that presence needs: the start state, whether
// the last saved state is used instead, and what auto-away sets.

#include <QObject>
#include <QString>

#include "Protocol/protocolstate.h"

class StateSettings : public QObject
{
    Q_OBJECT
public:
    StateSettings();
    ~StateSettings() override;

    // Offline until a load finds "uselast" off and reads "default".
    int defaultState = Protocol::StateOffline;
    bool useLast = false;
    QString awayDescription;
    int autoAwayState = Protocol::StateAway;

public slots:
    // Reads the options again; "default" only while "uselast" is off.
    void loadSettings();
};

#endif
