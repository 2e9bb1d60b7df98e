/*
 * Implements the list row's shared state. Parent changes feed a process-wide revision counter that
 * list views read through listedParentsRevision. Order changes are bracketed so that every view in
 * listedIn first withdraws and then restores its bookkeeping for the row. The context menu is
 * built on request by the row class and shown at the cursor; the helper kept for it lives until
 * hideContextMenu.
 */
#include "webtreeitem.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <utility>

#include "TreeView/embeddedtreeview.h"

namespace {
// Shared by every row and only ever increased, so a view compares the value it last saw with the
// current one.
quint64 parentsRevision = 0;
}

WebTreeItem::WebTreeItem() = default;

WebTreeItem::~WebTreeItem()
{
    // The list is emptied before any view is told, so a view that drops the row from listedIn
    // while being told cannot change the list being walked.
    const QVector<EmbeddedTreeView *> views = std::exchange(listedIn, {});
    for (EmbeddedTreeView *view : views)
        view->forgetDeletedRow(this);
    delete contextMenu;
}

QString WebTreeItem::getId() const
{
    return id;
}

void WebTreeItem::setId(QString id)
{
    this->id = std::move(id);
}

void WebTreeItem::appendParent(WebTreeItem *parent)
{
    if (parents.contains(parent))
        return;
    // Taken before the change so that parentsChanged can tell whether the row went from no parents
    // to some, or back.
    const bool hadParents = hasParents();
    parents.append(parent);
    parentsChanged(hadParents);
}

void WebTreeItem::removeParent(WebTreeItem *parent)
{
    const bool hadParents = hasParents();
    parents.removeAll(parent);
    parentsChanged(hadParents);
}

void WebTreeItem::clearParents()
{
    const bool hadParents = hasParents();
    parents.clear();
    parentsChanged(hadParents);
}

QList<WebTreeItem *> WebTreeItem::getParents() const
{
    return parents;
}

bool WebTreeItem::hasParents() const
{
    return !parents.isEmpty();
}

bool WebTreeItem::hasParent(const WebTreeItem *parent) const
{
    return parents.contains(const_cast<WebTreeItem *>(parent));
}

void WebTreeItem::incrementCounter()
{
    ++counter;
}

void WebTreeItem::decrementCounter()
{
    --counter;
}

int WebTreeItem::getCounter() const
{
    return counter;
}

void WebTreeItem::setCounter(int counter)
{
    this->counter = counter;
}

QString WebTreeItem::htmlClass() const
{
    QString classes;
    // Walks from the most derived class toward QObject and stops after WebTreeItem; a
    // TemporaryGroupTreeItem gives "TemporaryGroupTreeItem GroupTreeItem WebTreeItem".
    for (const QMetaObject *meta = metaObject(); meta; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        classes += name + QLatin1Char(' ');
        if (name == QLatin1String("WebTreeItem"))
            break;
    }
    return classes.trimmed();
}

void WebTreeItem::requestContextMenu(WebTreeActionHelper *helper)
{
    // Kept before the menu is built, so createContextMenu can reach the host through
    // getActionHelper.
    actionHelper = helper;
    createContextMenu();
    showContextMenu();
}

void WebTreeItem::showContextMenu()
{
    if (!contextMenu)
        return;
    // Shown before it is measured, so size() is the menu's laid-out size.
    contextMenu->show();
    QPoint position = QCursor::pos();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const QSize menu = contextMenu->size();
    // With a desktop 1920 wide, a menu 200 wide and the cursor at x 1800, the menu would end at
    // 2000, so it opens at x 1600 instead.
    if (position.x() + menu.width() > desktop.width())
        position.rx() -= menu.width();
    if (position.y() + menu.height() > desktop.height())
        position.ry() -= menu.height();
    contextMenu->move(position);
}

void WebTreeItem::hideContextMenu()
{
    if (contextMenu)
        contextMenu->hide();
    actionHelper = nullptr;
}

bool WebTreeItem::operator<(const WebTreeItem &) const
{
    return false;
}

void WebTreeItem::setNewNotification(bool state)
{
    newNotification = state;
}

bool WebTreeItem::isNewNotification() const
{
    return newNotification;
}

void WebTreeItem::setShowAdditional(bool state)
{
    showAdditional = state;
}

bool WebTreeItem::isShowAdditional() const
{
    return showAdditional;
}

int WebTreeItem::getOrderNumber() const
{
    return orderNumber;
}

void WebTreeItem::setOrderNumber(int number)
{
    orderNumber = number;
}

quint64 WebTreeItem::listedParentsRevision()
{
    return parentsRevision;
}

QMenu *WebTreeItem::getContextMenu() const
{
    return contextMenu;
}

void WebTreeItem::setContextMenu(QMenu *menu)
{
    // Handing back the same menu must not delete it and leave a dangling pointer behind.
    if (menu == contextMenu)
        return;
    delete contextMenu;
    contextMenu = menu;
}

WebTreeActionHelper *WebTreeItem::getActionHelper() const
{
    return actionHelper;
}

QAction *WebTreeItem::addMenuEntry(QMenu *menu, const QString &text, const QString &name)
{
    auto *action = new QAction(text, menu);
    if (!name.isEmpty())
        action->setProperty("action", name);
    menu->addAction(action);
    return action;
}

void WebTreeItem::setActionHelper(WebTreeActionHelper *helper)
{
    actionHelper = helper;
}

void WebTreeItem::showWarning(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text);
    box.setTextFormat(Qt::PlainText);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

void WebTreeItem::parentsChanged(bool hadParents)
{
    // A listed row that gains its first parent bumps the revision. Gaining a second parent does
    // not, and neither does any change to a row that no view lists.
    if (!listedIn.isEmpty() && hadParents != hasParents())
        ++parentsRevision;
}

void WebTreeItem::orderChanging()
{
    // Each view takes the row's current order out of its counts before the change; orderChanged
    // adds it back with +1 afterwards.
    for (EmbeddedTreeView *view : qAsConst(listedIn))
        view->countRowBreaks(this, -1);
}

void WebTreeItem::orderChanged()
{
    for (EmbeddedTreeView *view : qAsConst(listedIn))
        view->countRowBreaks(this, 1);
}
