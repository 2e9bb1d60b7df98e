// The whole-list build: the row list written as one markup text and loaded in one call.

#include "embeddedtreeview.h"

#include <baseutils.h>
#include <profiler.h>

#include "TreeView/webtreeitem.h"

namespace {

const QString profilerLabel = QStringLiteral("buildTree::script");

// Every run of two or more whitespace characters (as QRegExp's \s finds them) becomes one
// space, in place.
void collapseWhitespace(QString &text)
{
    QChar *const characters = text.data();
    const int size = text.size();
    int written = 0;
    for (int i = 0; i < size;) {
        if (!characters[i].isSpace()) {
            characters[written++] = characters[i++];
            continue;
        }
        int end = i + 1;
        while (end < size && characters[end].isSpace())
            ++end;
        characters[written++] = end - i >= 2 ? QChar(QLatin1Char(' ')) : characters[i];
        i = end;
    }
    text.truncate(written);
}

// The row's markup inside a div that carries its classes. Pieces are appended one by one:
// the whole list's markup grows geometrically then.
void appendWrapped(QString &markup, const QString &rowMarkup, const QString &classes)
{
    QString opening = QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"");
    opening += classes;
    opening += QLatin1String("\">");
    if (rowMarkup.contains(QLatin1String("<html>"))) {
        QString wrapped = rowMarkup;
        wrapped.replace(QLatin1String("<html>"), opening);
        wrapped.replace(QLatin1String("</html>"), QLatin1String("</div>"));
        markup += wrapped;
    } else {
        markup += opening;
        markup += rowMarkup;
        markup += QLatin1String("</div>");
    }
}

} // namespace

QString EmbeddedTreeView::buildMarkup()
{
    const QString rootPrefix = listName + QLatin1String("__cpp_node");
    const QString nodePrefix = listName + QLatin1String("_cpp_node");
    QString markup;
    int counter = 0;
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *root : listed) {
        if (root->hasParents())
            continue;
        const int number = counter;
        const QString rootNode = rootPrefix + QString::number(number);
        markup += QLatin1String("<li id=\"");
        markup += rootNode;
        markup += QLatin1String("\" style=\"position: relative;\"><span class=\"TreeView_expander ");
        markup += root->isShowAdditional() ? QLatin1String("leaf") : QLatin1String("collapsed");
        markup += QLatin1String("\"></span>");
        appendWrapped(markup, toXml(root), root->htmlClass());
        counter += 2;
        markup += QLatin1String("<ul id=\"");
        markup += nodePrefix;
        markup += QString::number(number + 1);
        markup += QLatin1String("\">");
        nodes.insert(rootNode, root);
        for (WebTreeItem *child : listed) {
            if (!child->hasParent(root))
                continue;
            const int childNumber = counter;
            const QString childNode = nodePrefix + QString::number(childNumber);
            markup += QLatin1String("<li id=\"");
            markup += childNode;
            markup += QLatin1String("\"><span class=\"TreeView_expander leaf\"></span>");
            appendWrapped(markup, toXml(child), child->htmlClass());
            counter += 2;
            markup += QLatin1String("<ul id=\"");
            markup += nodePrefix;
            markup += QString::number(childNumber + 1);
            markup += QLatin1String("\"></ul></li>");
            nodes.insert(childNode, child);
            parentNodes.insert(childNode, rootNode);
        }
        markup += QLatin1String("</ul></li>");
    }
    return markup;
}

void EmbeddedTreeView::buildTree()
{
    if (!embeddedFlag)
        return;
    clearList();
    // "CPlusPlus.loadXML('%1', %2);", both filled at once. The whole list's text is large:
    // the call is made around the literal, without copies of it.
    QString call = BaseUtils::escapeJsString(buildMarkup());
    call.prepend(QLatin1String("CPlusPlus.loadXML('") + listName + QLatin1String("', "));
    call += QLatin1String(");");
    Profiler::start(profilerLabel);
    collapseWhitespace(call);
    runInCurrentFrame(call);
    Profiler::stop(profilerLabel);
}

void EmbeddedTreeView::collapsBuildedTree()
{
    for (int i = 0; i < rows.size(); ++i) {
        WebTreeItem *item = rows.at(i);
        if (item->hasParents())
            continue;
        if (item->isShowAdditional() != isExpandedGroup(item))
            expandGroup(item);
    }
}
