#ifndef TESTS_CONTACTROWTOOLS_H
#define TESTS_CONTACTROWTOOLS_H

// Tools of the contact row tests: IM items in a given state, a view's row list as ids, the
// context menu a row shows, read back entry by entry, and its entries found by name.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>

#include <ContactList/imcontactitem.h>
#include <Protocol/protocolstate.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/webtreeitem.h>

#include "contactbuilders.h"

inline QSharedPointer<ImContactItem> makeImItem(const QString &login,
                                                const QSharedPointer<ProtocolPlugin> &account,
                                                Protocol::State state,
                                                const QString &description = QString())
{
    const QSharedPointer<ImContactItem> item = makeImItem(login, account);
    item->setState(state);
    item->setDescription(description);
    return item;
}

// The row list as ids.
inline QStringList idsOf(const EmbeddedTreeView &view)
{
    QStringList ids;
    for (const WebTreeItem *row : view.getAllItems())
        ids << row->getId();
    return ids;
}

// The menu a row showed last.
inline QMenu *shownMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// One line per entry in menu order: its text, then "(hidden)", or "(disabled)" for a shown
// entry that is off (a hidden action always reads as disabled); "--" for a separator;
// "[title]" for a submenu.
inline QStringList describeMenu(const QMenu *menu)
{
    QStringList entries;
    if (!menu)
        return entries;
    for (const QAction *action : menu->actions()) {
        QString entry = action->isSeparator() ? QStringLiteral("--")
            : action->menu()                  ? QLatin1Char('[') + action->menu()->title() + QLatin1Char(']')
                                              : action->text();
        if (!action->isVisible())
            entry += QStringLiteral(" (hidden)");
        else if (!action->isEnabled())
            entry += QStringLiteral(" (disabled)");
        entries << entry;
    }
    return entries;
}

// The entry whose "action" property is the name; null when none.
inline QAction *menuEntry(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->property("action").toString() == name)
            return action;
    }
    return nullptr;
}

inline QList<QMenu *> submenus(const QMenu *menu)
{
    QList<QMenu *> found;
    for (const QAction *action : menu->actions()) {
        if (action->menu())
            found << action->menu();
    }
    return found;
}

#endif
