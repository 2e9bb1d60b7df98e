#ifndef HOLLET_WEBTREEITEM_H
#define HOLLET_WEBTREEITEM_H

// The base of every row of an HTML list: id, parents, counter, group order, flags, and the
// row's context menu with the host's action interface.

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class EmbeddedTreeView;
class QAction;
class QMenu;
class WebTreeActionHelper;

class WebTreeItem : public QObject
{
    Q_OBJECT
public:
    WebTreeItem();
    // Deletes the context menu. A list view that still lists the row forgets it, so that
    // nothing deletes it a second time.
    ~WebTreeItem() override;

    QString getId() const;
    void setId(QString id);

    // Adds the parent at the end unless it is listed already.
    void appendParent(WebTreeItem *parent);
    // Removes every occurrence of the parent.
    void removeParent(WebTreeItem *parent);
    void clearParents();
    QList<WebTreeItem *> getParents() const;
    // Both without copying the parent list.
    bool hasParents() const;
    bool hasParent(const WebTreeItem *parent) const;

    void incrementCounter();
    void decrementCounter();
    int getCounter() const;
    void setCounter(int counter);

    // The row's Qt class names from the most derived class down to WebTreeItem, one blank
    // apart: the row's CSS classes on the page.
    QString htmlClass() const;

    virtual void doubleClick(WebTreeActionHelper *helper) = 0;
    // A link inside the row's markup: its action word and its argument text.
    virtual void handleLink(WebTreeActionHelper *helper, QString action, QString argument) = 0;
    // Keeps the helper, lets the row build its menu, then shows it.
    virtual void requestContextMenu(WebTreeActionHelper *helper);
    // The row class makes its menu ready with setContextMenu, or leaves none.
    virtual void createContextMenu() = 0;
    // Shows the menu at the cursor, flipped left or up where it would leave the desktop.
    virtual void showContextMenu();
    // Hides the menu, if any, and forgets the helper.
    virtual void hideContextMenu();
    virtual QString toXML() = 0;
    // False for every pair; group rows order by their order number.
    virtual bool operator<(const WebTreeItem &other) const;
    virtual void setNewNotification(bool state);
    virtual bool isNewNotification() const;
    virtual void setShowAdditional(bool state);
    virtual bool isShowAdditional() const;
    virtual int getOrderNumber() const;
    virtual void setOrderNumber(int number);

    // Bumped whenever a listed row gains its first parent or loses its last one: list views
    // keep what they derive from the parent lists only while it stands.
    static quint64 listedParentsRevision();

protected:
    QMenu *getContextMenu() const;
    // The row takes ownership of the menu; a menu it held before is deleted.
    void setContextMenu(QMenu *menu);
    WebTreeActionHelper *getActionHelper() const;
    // Adds an entry with the text to the menu; a name, when given, becomes its "action"
    // property. The caller connects it.
    static QAction *addMenuEntry(QMenu *menu, const QString &text, const QString &name = QString());
    // Rows that keep the helper of a link click.
    void setActionHelper(WebTreeActionHelper *helper);
    // Runs a change of what the row's order reads: the list views that hold the row set
    // their order bookkeeping for it aside before the change and take it up again after.
    template <class Change>
    void changeOrder(Change &&change)
    {
        orderChanging();
        change();
        orderChanged();
    }
    // A modal warning without parent that shows the text as plain text; closing it never
    // ends the application.
    static void showWarning(const QString &title, const QString &text);

private:
    friend class EmbeddedTreeView;

    void parentsChanged(bool hadParents);
    void orderChanging();
    void orderChanged();

    QString id;
    bool newNotification = false;
    int counter = 0;
    int orderNumber = 0;
    bool showAdditional = false;
    QList<WebTreeItem *> parents;
    QMenu *contextMenu = nullptr;
    WebTreeActionHelper *actionHelper = nullptr;
    // The list views that hold the row in their row list.
    QVector<EmbeddedTreeView *> listedIn;
};

#endif
