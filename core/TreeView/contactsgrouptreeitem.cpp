/*
 * Backs the header row of one contact group. The row holds a strong reference to its group, and
 * its context menu is built on first use. Each menu entry reaches the host through the action
 * helper that getActionHelper() returns. Adding a group opens the group editor with an empty name,
 * and renaming opens it with the group's current name. Deleting goes through two refusal checks
 * and then a yes/no question, and only after that does it ask the contacts controller to drop the
 * group.
 */
#include "contactsgrouptreeitem.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ContactList/contactscontroller.h"
#include "ContactList/group.h"
#include "TreeView/webtreeactionhelper.h"

ContactsGroupTreeItem::ContactsGroupTreeItem() = default;

ContactsGroupTreeItem::ContactsGroupTreeItem(const QSharedPointer<Group> &group,
                                             const QString &name, const QString &listName)
    : GroupTreeItem(name, listName)
    , group(group)
{
}

ContactsGroupTreeItem::~ContactsGroupTreeItem() = default;

void ContactsGroupTreeItem::doubleClick(WebTreeActionHelper *helper)
{
    GroupTreeItem::doubleClick(helper);
}

void ContactsGroupTreeItem::createContextMenu()
{
    // The menu is made only once; later calls keep the existing menu and its connections, so no
    // entry is ever added twice.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    setContextMenu(menu);
    connect(addMenuEntry(menu, tr("Dodaj grupę")), &QAction::triggered, this,
            &ContactsGroupTreeItem::actionAdd);
    connect(addMenuEntry(menu, tr("Zmień nazwę grupy")), &QAction::triggered, this,
            &ContactsGroupTreeItem::actionRename);
    connect(addMenuEntry(menu, tr("Usuń grupę")), &QAction::triggered, this,
            &ContactsGroupTreeItem::actionDelete);
}

QSharedPointer<Group> ContactsGroupTreeItem::getGroup() const
{
    return group;
}

void ContactsGroupTreeItem::actionAdd()
{
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->editContactGroup(QString());
}

void ContactsGroupTreeItem::actionRename()
{
    WebTreeActionHelper *helper = getActionHelper();
    if (helper && group)
        helper->editContactGroup(group->getName());
}

void ContactsGroupTreeItem::actionDelete()
{
    WebTreeActionHelper *helper = getActionHelper();
    // This local strong reference keeps the group alive for removeGroup even if the row and its
    // member pointer go away while the modal question runs.
    const QSharedPointer<Group> target = group;
    if (!helper || !target)
        return;
    // Entries whose contact is gone no longer hold the group.
    const QList<QWeakPointer<Contact>> &members = target->getChildren();
    // For example, two entries whose contacts were both deleted give false, so the group counts as
    // empty and deleting may go on.
    const bool hasMembers = std::any_of(members.cbegin(), members.cend(),
                                        [](const QWeakPointer<Contact> &member) {
                                            return !member.isNull();
                                        });
    if (hasMembers) {
        QMessageBox::information(helper->parentWidget(), tr("Usuwanie grupy"),
                                 tr("Grupa ma przypisane kontakty!"));
        return;
    }
    // The row's displayed name, not the group's own name, is what the editing check and the
    // question use.
    const QString name = getName();
    if (helper->isContactGroupEdited(name)) {
        QMessageBox::information(helper->parentWidget(), tr("Usuwanie grupy"),
                                 tr("Grupa jest edytowana!"));
        return;
    }
    QMessageBox question(QMessageBox::Question, tr("Usunąć grupę?"),
                         tr("Czy na pewno chcesz usunąć grupę:  %1?").arg(name),
                         QMessageBox::NoButton, helper->parentWidget());
    // Plain text, so a group name that contains markup is shown literally.
    question.setTextFormat(Qt::PlainText);
    QPushButton *yes = question.addButton(tr("&Tak"), QMessageBox::YesRole);
    QPushButton *no = question.addButton(tr("&Nie"), QMessageBox::NoRole);
    // Enter picks Yes, while Escape or closing the box counts as No, so a box that is dismissed
    // never deletes.
    question.setDefaultButton(yes);
    question.setEscapeButton(no);
    question.exec();
    // The row may be gone by now; only what was taken before the question is used.
    if (question.clickedButton() == yes)
        ContactsController::getInstance()->removeGroup(target);
}
