/*
 * Holds one markup text that take() hands out and then clears.
 */
#include "listmarkup.h"

#include <utility>

void ListMarkup::set(QString text)
{
    markup = std::move(text);
}

QString ListMarkup::take()
{
    return std::exchange(markup, QString());
}
