/*
 * Bridges a list's rows and its HTML page. Every change to the page is a JavaScript call on the
 * page's CPlusPlus object. Each node id the page returns is filed in the node table, and together
 * with its parent node in parentNodes. The list is embedded again on every page load, which
 * registers the listener as "<listName>_listener" and creates the list. Without an accepted name
 * and a view, run() sends nothing and returns an empty QVariant, so callers get empty node ids.
 */
#include "embeddedtreeview.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <baseutils.h>
#include <logline.h>

#include "TreeView/webtreeitem.h"

namespace {

// The list name stands raw between single quotes in the page calls and prefixes node ids.
bool isAcceptedListName(const QString &name)
{
    // \A and \z anchor the whole string, so an empty name, or one with a trailing newline, is
    // refused.
    static const QRegularExpression accepted(QStringLiteral("\\A[A-Za-z0-9_]+\\z"));
    return accepted.match(name).hasMatch();
}

QString js(const QString &text)
{
    return BaseUtils::escapeJsString(text);
}

} // namespace

EmbeddedTreeView::EmbeddedTreeView(QWebView *view, QString name)
    : webView(view)
    , listName(std::move(name))
    , nameAccepted(isAcceptedListName(listName))
    , listener(*this)
{
    if (!nameAccepted)
        LOG_WARNING() << "!!! List name refused, nothing will be sent to its page:" << listName;
    if (webView)
        connect(webView, &QWebView::loadFinished, this, &EmbeddedTreeView::loadFinished);
}

EmbeddedTreeView::~EmbeddedTreeView()
{
    // Copied first, because takeAllRows empties the row list before the rows are deleted.
    const QList<WebTreeItem *> owned = rows;
    takeAllRows();
    for (WebTreeItem *item : owned)
        delete item;
}

void EmbeddedTreeView::embed()
{
    if (!nameAccepted || !webView)
        return;
    // Registered before the list is created, so the new list can reach the listener at once. Each
    // new page load repeats this.
    webView->page()->mainFrame()->addToJavaScriptWindowObject(listName + QLatin1String("_listener"),
                                                             &listener);
    // The name goes raw between single quotes; the name check keeps it from closing them.
    run(QLatin1String("CPlusPlus.create ('") + listName + QLatin1String("');"));
    embeddedFlag = true;
    emit embedded();
}

bool EmbeddedTreeView::isEmbedded() const
{
    return embeddedFlag;
}

QString EmbeddedTreeView::getRootId() const
{
    return listName;
}

QString EmbeddedTreeView::toXml(WebTreeItem *item)
{
    return item->toXML();
}

WebNodeIter EmbeddedTreeView::appendItem(WebTreeItem *item, const WebNodeIter &parent)
{
    // WebNodeIter::root stands for the top level and is sent as null rather than as an id.
    const bool underParent = parent != WebNodeIter::root;
    const QString node =
        run(QStringLiteral("CPlusPlus.appendItem ('%1', %2, %3, %4);")
                .arg(listName, js(toXml(item)),
                     underParent ? js(parent.getId()) : QStringLiteral("null"), js(item->htmlClass())))
            .toString();
    // A top-level node gets no parentNodes entry, so removing it later returns an iterator with an
    // empty id.
    nodes.insert(node, item);
    if (underParent)
        parentNodes.insert(node, parent.getId());
    return WebNodeIter(node);
}

WebNodeIter EmbeddedTreeView::insertItem(WebTreeItem *item, const WebNodeIter &before,
                                         const WebNodeIter &parent)
{
    const QString node = run(QStringLiteral("CPlusPlus.insertItem ('%1', %2, %3, %4);")
                                 .arg(listName, js(toXml(item)), js(before.getId()),
                                      js(item->htmlClass())))
                             .toString();
    nodes.insert(node, item);
    // The parent is recorded only when its id is non-empty.
    if (!parent.getId().isEmpty())
        parentNodes.insert(node, parent.getId());
    return WebNodeIter(node);
}

WebNodeIter EmbeddedTreeView::updateItem(WebTreeItem *item, const WebNodeIter &node)
{
    run(QStringLiteral("CPlusPlus.updateItem ('%1', %2, %3, %4);")
            .arg(listName, js(toXml(item)), js(node.getId()), js(item->htmlClass())));
    return node;
}

WebNodeIter EmbeddedTreeView::removeItem(const WebNodeIter &node)
{
    run(QStringLiteral("CPlusPlus.removeItem ('%1', %2);").arg(listName, js(node.getId())));
    // Dropped from both tables after the page call, whatever the page did.
    nodes.take(node.getId());
    return WebNodeIter(parentNodes.take(node.getId()));
}

int EmbeddedTreeView::removeItem(WebTreeItem *item)
{
    // Parent counters go down before the nodes leave, and null parent entries are passed over.
    for (WebTreeItem *parent : item->parents) {
        if (parent)
            parent->decrementCounter();
    }
    // Taken as a copy first, because each removeItem(node) changes the node table.
    const QStringList shown = nodes.nodes(item);
    for (const QString &node : shown)
        removeItem(WebNodeIter(node));
    // The row is not deleted, and the count returned is the number of nodes, not rows.
    takeRow(item);
    return shown.size();
}

bool EmbeddedTreeView::isExpandedGroup(WebTreeItem *item)
{
    // Only the row's first node is asked, so a row shown at several nodes reports that node's
    // state.
    return run(QStringLiteral("CPlusPlus.isExpandedItem ('%1', %2);")
                   .arg(listName, js(nodes.firstNode(item))))
        .toBool();
}

void EmbeddedTreeView::expandGroup(WebTreeItem *item)
{
    run(QStringLiteral("CPlusPlus.expandItem ('%1', %2);").arg(listName, js(nodes.firstNode(item))));
}

void EmbeddedTreeView::forceExpandGroup(WebTreeItem *item)
{
    run(QStringLiteral("CPlusPlus.expandItem2 ('%1', %2);").arg(listName, js(nodes.firstNode(item))));
}

void EmbeddedTreeView::clearList()
{
    // The row list and parentNodes are kept.
    run(QStringLiteral("CPlusPlus.clear(%1);").arg(js(listName)));
    nodes.clear();
}

void EmbeddedTreeView::clearAllLists()
{
    clearList();
    takeAllRows();
    parentNodes.clear();
}

void EmbeddedTreeView::onItemDelete(WebTreeItem *item)
{
    emit itemDelete(item);
}

void EmbeddedTreeView::loadFinished(bool)
{
    // Runs whatever the load's result was, so a failed load still embeds.
    embed();
}

void EmbeddedTreeView::test()
{
    QMessageBox::warning(nullptr, QStringLiteral("Test"), QStringLiteral("Test OK"));
}

QVariant EmbeddedTreeView::run(const QString &script)
{
    if (!nameAccepted || !webView)
        return QVariant();
    return webView->page()->mainFrame()->evaluateJavaScript(script);
}

QVariant EmbeddedTreeView::runInCurrentFrame(const QString &script)
{
    if (!nameAccepted || !webView)
        return QVariant();
    return webView->page()->currentFrame()->evaluateJavaScript(script);
}

QString EmbeddedTreeView::notificationGroupName() const
{
    return tr("Powiadomienia");
}

void EmbeddedTreeView::forgetNodes(WebTreeItem *item)
{
    // Each node that the node table gives up for the row also leaves parentNodes.
    for (const QString &node : nodes.takeRow(item))
        parentNodes.remove(node);
}
