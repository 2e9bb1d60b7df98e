#ifndef HOLLET_SKINUTILS_APPTABCHANGEDBUTTONS_H
#define HOLLET_SKINUTILS_APPTABCHANGEDBUTTONS_H

// A button whose images change with the selected tab: one button description per tab name,
// owned here; the group is placed where its first button is.

#include <QMap>

#include "SkinUtils/appbuttons.h"

class AppTabChangedButtons : public AppElementSizes
{
public:
    AppTabChangedButtons() = default;
    ~AppTabChangedButtons() override;
    AppTabChangedButtons(const AppTabChangedButtons &) = delete;
    AppTabChangedButtons &operator=(const AppTabChangedButtons &) = delete;

    // Takes the button over and keeps it under the name only: a button stored before under
    // that name is deleted, and the same button held under another name leaves that name.
    // The first button stored gives the group its placement. A null button is ignored.
    virtual void setAppButton(const QString &name, AppButtons *button);
    // The button under the name, still owned here; null when there is none.
    virtual AppButtons *getAppButton(const QString &name) const;

private:
    QMap<QString, AppButtons *> buttons;
};

#endif
