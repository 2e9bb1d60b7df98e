#ifndef HOLLET_EMBEDDEDTREEVIEW_H
#define HOLLET_EMBEDDEDTREEVIEW_H

// Drives one HTML list in a web view: keeps the list's rows in sorted order, maps the page's
// node ids to rows, and speaks to the page only through calls on its CPlusPlus object. The
// page answers through the listener, whose calls come out as this view's signals. Also holds
// the process-wide order and expansion of every list's root groups.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "TreeView/etveventlistener.h"
#include "TreeView/listmarkup.h"
#include "TreeView/nodetable.h"
#include "TreeView/webnodeiter.h"

class QWebView;
class WebTreeItem;

class EmbeddedTreeView : public QObject
{
    Q_OBJECT
public:
    // List key to group name to (position from 0, expanded).
    using GroupOrder = QHash<QString, QHash<QString, QPair<int, bool>>>;

    // The list name names the list on the page and prefixes its node ids; only letters,
    // digits and "_" are accepted. Under another name the view sends nothing to the page.
    EmbeddedTreeView(QWebView *view, QString name);
    // Deletes the rows still in the row list; makes no page call.
    ~EmbeddedTreeView() override;

    // Registers the listener on the page and sets the list up; runs after every page load.
    void embed();
    bool isEmbedded() const;
    QString getRootId() const;

    // The markup the page shows for a row: the row's own, unless a list view changes it.
    virtual QString toXml(WebTreeItem *item);

    // Single-node page calls. Each files or drops the nodes it makes or removes.
    // A new node, last under the parent node (the top level for root).
    WebNodeIter appendItem(WebTreeItem *item, const WebNodeIter &parent);
    // A new node right before another one, under the given parent node.
    WebNodeIter insertItem(WebTreeItem *item, const WebNodeIter &before, const WebNodeIter &parent);
    // Redraws the row at the node; returns the node.
    virtual WebNodeIter updateItem(WebTreeItem *item, const WebNodeIter &node);
    // Removes the node; returns its parent node.
    WebNodeIter removeItem(const WebNodeIter &node);
    // Removes every node of the row and takes the row out of the row list; the caller owns
    // it then. Each of its parents' counters goes down by one. Returns the nodes removed.
    int removeItem(WebTreeItem *item);
    bool isExpandedGroup(WebTreeItem *item);
    // Toggles the group's node.
    void expandGroup(WebTreeItem *item);
    // Expands the group's node whatever its state.
    void forceExpandGroup(WebTreeItem *item);
    // Empties the list on the page and the node table.
    void clearList();
    // As clearList, and forgets every row without deleting it.
    void clearAllLists();

    // Puts the row at its sorted place in the row list; no page call.
    void appendSorted(WebTreeItem *item);

    // The group order table, shared by every view and group row.
    static GroupOrder orderGroups;
    static GroupOrder &getOrderGroups();
    // Puts the group at the position among the list's groups (last for a position out of
    // range), moving the later ones back.
    static void insertInOrderGroups(QString list, QString group, bool expanded, int position);
    // Drops the group and closes its gap; a group the list lacks changes nothing.
    static void removeFromOrderGroups(QString list, QString group);
    // A group row's place when it is made: the (position, expanded) the list's table holds
    // for it, or, for a group the table lacks, (number of the list's groups, true), which is
    // then stored.
    static QPair<int, bool> registerGroup(QString list, QString group);
    static void changeNameOfOrderGroup(QString list, QString oldName, QString newName);
    // The text is a list key and group names, joined by "|": the named groups take that
    // order. Names the list lacks and repeated names are passed over.
    static void changeOrderGroups(QString order);
    // Gives the root rows held in the list's table their position and expansion and re-sorts
    // them; no page call.
    void updateGroupsOrder(QString list);
    // Records the root rows' order under the list name ("chatlistmeta" for the meta switch on
    // the list "chatlist"), keeping the expansion the table held.
    void setOrderGroups(bool meta);
    // Each root row's id and whether the page shows it expanded.
    QList<QPair<QString, bool>> getOrderedGroups();
    QStringList getGroups() const;
    // The first listed row, root or child, with that id; null when none.
    WebTreeItem *getGroupByName(QString name) const;

    // Row bookkeeping; only the parent's redraw reaches the page.
    QList<WebTreeItem *> getAllItems() const;
    // Links the row under the parent (none for a root row) and sorts it in.
    void appendItem(WebTreeItem *item, WebTreeItem *parent);
    // As above, the parent being the first listed row with that id; false when none.
    bool appendItem(WebTreeItem *item, QString parentId);
    // Moves the row to its sorted place in the row list and on the page.
    void updateAll(WebTreeItem *item);
    // The sibling node before which the row belongs under the parent node; empty when none.
    WebNodeIter findNextIter(WebTreeItem *item, const WebNodeIter &parent);
    // Clears the page and appends every row again, one call each.
    void updateAll();
    // Redraws the rows in one page call.
    void updateItems(QList<WebTreeItem *> items);
    // Redraws the row at one of its nodes.
    void updateItem(WebTreeItem *item);
    void updateItemById(QString id);
    // As updateItemById, except for meta-contact rows.
    void updateMetaItemById(QString id);
    // Redraws the row at every node.
    void updateAllSimple(WebTreeItem *item);
    WebTreeItem *convertId2Item(QString id) const;
    // The row at the node's parent node, when the row lists it as a parent.
    WebTreeItem *getGroupByChildId(WebTreeItem *item, QString id) const;
    // Takes the row out of the row list and the tables without a page call; the caller owns
    // it then. Returns how many entries left the row list.
    int remove(WebTreeItem *item);
    // As remove() for each of the rows, in one pass over the row list.
    int remove(const QList<WebTreeItem *> &items);
    // Deletes (deferred) the rows whose only parent is the group, unlinks the group from the
    // others and takes the group out; no page call.
    void removeWithChildren(WebTreeItem *group);
    // Keeps the newest community rows of the source under the group, at most limit of them;
    // the others leave the page and are deleted (deferred).
    void limitNumberOfItems(QString groupName, QString sourceId, int limit);
    QList<WebTreeItem *> getSelection();
    QList<QPair<QString, WebTreeItem *>> getSelectionIds();

signals:
    void doubleClicked();
    void contextMenu();
    void clicked();
    void mouseOver(WebNodeIter iter);
    void mouseOut(WebNodeIter iter);
    void rowCollapsed(QString id);
    void rowExpanded(QString id);
    void barDrag(QString id);
    void imagesProtocolsDrag(QString id);
    void bookmarkDrag(QString id);
    void filterDrag(QString id);
    void accountImagesDrag(QString id);
    void embedded();
    void nodeSelected(QString id);
    void newNotification(bool state);
    void notificationGroupShow(bool state);
    void itemDelete(WebTreeItem *item);

public slots:
    // Replaces the page's list with the whole row list in one call; only once embedded.
    void buildTree();
    // Opens or closes each root node on the page as its row's show-additional flag says.
    void collapsBuildedTree();
    // Relays the row as itemDelete; removes nothing.
    void onItemDelete(WebTreeItem *item);
    void loadFinished(bool ok);
    void test();

private:
    friend class WebTreeItem;

    // A listed row is being deleted by someone else: it leaves the row list, the node tables
    // and every listed row's parents, without a page call.
    void forgetDeletedRow(WebTreeItem *item);
    // Runs a script on the page's main frame (or its current frame); nothing when the list
    // name was refused or there is no page.
    QVariant run(const QString &script);
    QVariant runInCurrentFrame(const QString &script);
    // The group name under which new notifications are gathered.
    QString notificationGroupName() const;
    // The listed child rows of one pass's class, in list order, and how many neighbouring
    // pairs among them break the order the pass bisects by. They are kept in step with this
    // view's own insertions and removals and with the changes of the rows' order, and given
    // up when any listed row gains its first parent or loses its last; while no pair breaks
    // the order the pass bisects them instead of walking the row list.
    struct SortedRun
    {
        bool valid = false;
        int breaks = 0;
        quint64 parentsRevision = 0;
        QVector<WebTreeItem *> members;
    };

    // The row list changes only through these, which keep the sorted runs in step. A row
    // placed by a pass's run says which (pass) and where among its members (memberIndex).
    void insertRow(int index, WebTreeItem *item, int pass = -1, int memberIndex = -1);
    int takeRow(WebTreeItem *item);
    void takeAllRows();
    // The pass's run, rebuilt first when it was given up.
    SortedRun &sortedRun(int pass);
    // Whether the pass's run is kept and still stands for the listed rows' parents.
    bool isKept(int pass);
    // Adds (sign 1) or drops (sign -1) the order breaks of the member at the index with its
    // neighbours in the pass's run.
    void countBreaksAround(int pass, int index, int sign);
    // A listed row's order is about to change (sign -1: its breaks are set aside) or has
    // changed (sign 1: they are counted again).
    void countRowBreaks(WebTreeItem *item, int sign);
    // The row's index in the row list, looked for outwards from the guess; -1 when unlisted.
    int rowIndexNear(const WebTreeItem *item, int guess) const;
    // Drops the row's nodes from both tables.
    void forgetNodes(WebTreeItem *item);
    // Redraws the row at its first node; nothing for a row shown nowhere.
    void redraw(WebTreeItem *item);
    void linkUnder(WebTreeItem *item, WebTreeItem *parent);
    WebNodeIter placeUnder(WebTreeItem *item, const WebNodeIter &parent);
    // The index before which a pass places the row, or -1.
    int rowPassPlace(int pass, WebTreeItem *item);
    int groupPassPlace(int pass, WebTreeItem *item) const;
    // A row's part of the list's markup: its wrapped markup, whitespace runs collapsed, with
    // the markup and classes it was made from.
    struct BuiltRow
    {
        QString markup;
        QString classes;
        QString part;
    };
    // The row's part, made once per build (into built) and taken over from the last build
    // while the row's markup and classes are unchanged.
    QString builtPart(WebTreeItem *item, QHash<const WebTreeItem *, BuiltRow> &built);
    // The markup of the whole list; files the nodes it writes.
    QString buildMarkup();

    QWebView *const webView;
    const QString listName;
    const bool nameAccepted;
    ETVEventListener listener;
    // Holds a build's markup until the page's load call takes it.
    ListMarkup builtMarkup;
    NodeTable nodes;
    QList<WebTreeItem *> rows;
    QHash<QString, QString> parentNodes;
    bool embeddedFlag = false;
    QVector<SortedRun> sortedRuns;
    // The parts of the rows the last build wrote.
    QHash<const WebTreeItem *, BuiltRow> builtRows;
};

#endif
