/*
 * Keeps one owned AppButtons per tab name, deleting a button when it is replaced and all of them
 * on destruction.
 */
#include "apptabchangedbuttons.h"

AppTabChangedButtons::~AppTabChangedButtons()
{
    // Advances with the iterator erase returns. Every value is deleted once, which holds because
    // setAppButton keeps each button under a single name.
    for (auto it = buttons.begin(); it != buttons.end(); it = buttons.erase(it))
        delete it.value();
}

void AppTabChangedButtons::setAppButton(const QString &name, AppButtons *button)
{
    if (!button)
        return;
    if (buttons.isEmpty()) {
        setHeight(button->getHeight());
        setWidth(button->getWidth());
        setXPosition(button->getXPosition());
        setYPosition(button->getYPosition());
        setRelativeTo(button->getRelativeTo());
    }
    for (auto it = buttons.begin(); it != buttons.end();) {
        if (it.value() == button && it.key() != name)
            it = buttons.erase(it);
        else
            ++it;
    }
    AppButtons *earlier = buttons.value(name);
    buttons.insert(name, button);
    // Storing the same button again under the same name must not delete it: setAppButton("a", b)
    // twice keeps b alive.
    if (earlier != button)
        delete earlier;
}

AppButtons *AppTabChangedButtons::getAppButton(const QString &name) const
{
    return buttons.value(name);
}
