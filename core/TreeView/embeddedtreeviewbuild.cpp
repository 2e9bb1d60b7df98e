// The whole-list build: the row list written as one markup text and loaded in one call.

#include "embeddedtreeview.h"

#include <baseutils.h>
#include <profiler.h>

#include "TreeView/webtreeitem.h"

namespace {

const QString profilerLabel = QStringLiteral("buildTree::script");

// Every run of two or more whitespace characters (as QRegExp's \s finds them) becomes one
// space.
QString collapseWhitespace(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    const QChar *const end = text.constData() + text.size();
    for (const QChar *c = text.constData(); c != end;) {
        if (!c->isSpace()) {
            collapsed += *c++;
            continue;
        }
        const QChar *run = c;
        while (c != end && c->isSpace())
            ++c;
        if (c - run >= 2)
            collapsed += QLatin1Char(' ');
        else
            collapsed += *run;
    }
    return collapsed;
}

// The row's markup inside a div that carries its classes.
void appendWrapped(QString &markup, const QString &rowMarkup, const QString &classes)
{
    const QString opening = QLatin1String("<div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"")
        + classes + QLatin1String("\">");
    if (rowMarkup.contains(QLatin1String("<html>"))) {
        QString wrapped = rowMarkup;
        wrapped.replace(QLatin1String("<html>"), opening);
        wrapped.replace(QLatin1String("</html>"), QLatin1String("</div>"));
        markup += wrapped;
    } else {
        markup += opening + rowMarkup + QLatin1String("</div>");
    }
}

} // namespace

QString EmbeddedTreeView::buildMarkup()
{
    QString markup;
    int counter = 0;
    const QList<WebTreeItem *> listed = rows;
    for (WebTreeItem *root : listed) {
        if (root->hasParents())
            continue;
        const int number = counter;
        const QString rootNode = listName + QLatin1String("__cpp_node") + QString::number(number);
        markup += QLatin1String("<li id=\"") + rootNode
            + QLatin1String("\" style=\"position: relative;\"><span class=\"TreeView_expander ")
            + (root->isShowAdditional() ? QLatin1String("leaf") : QLatin1String("collapsed"))
            + QLatin1String("\"></span>");
        appendWrapped(markup, toXml(root), root->htmlClass());
        counter += 2;
        markup += QLatin1String("<ul id=\"") + listName + QLatin1String("_cpp_node")
            + QString::number(number + 1) + QLatin1String("\">");
        nodes.insert(rootNode, root);
        for (WebTreeItem *child : listed) {
            if (!child->hasParent(root))
                continue;
            const int childNumber = counter;
            const QString childNode =
                listName + QLatin1String("_cpp_node") + QString::number(childNumber);
            markup += QLatin1String("<li id=\"") + childNode
                + QLatin1String("\"><span class=\"TreeView_expander leaf\"></span>");
            appendWrapped(markup, toXml(child), child->htmlClass());
            counter += 2;
            markup += QLatin1String("<ul id=\"") + listName + QLatin1String("_cpp_node")
                + QString::number(childNumber + 1) + QLatin1String("\"></ul></li>");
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
    const QString literal = BaseUtils::escapeJsString(buildMarkup());
    const QString call = QStringLiteral("CPlusPlus.loadXML('%1', %2);").arg(listName, literal);
    Profiler::start(profilerLabel);
    runInCurrentFrame(collapseWhitespace(call));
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
