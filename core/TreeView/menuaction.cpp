/*
 * Relays QAction's plain triggered() as triggered(item), so a connected slot receives the contact
 * item the entry was made for.
 */
#include "menuaction.h"

#include "ContactList/contactitem.h"

MenuAction::MenuAction(const QString &text, const QSharedPointer<ContactItem> &item,
                       QObject *parent)
    : QAction(text, parent)
    , item(item)
{
    connect(this, &QAction::triggered, this, &MenuAction::onTriggered);
}

MenuAction::~MenuAction() = default;

QSharedPointer<ContactItem> MenuAction::getItem() const
{
    return item;
}

void MenuAction::onTriggered()
{
    emit triggered(item);
}
