// The whole-list build: the list emptied and all rows loaded in one script, which takes the
// list's markup from the view's markup object; each row's part is kept from the last build
// while the row's markup stays the same.

#include "embeddedtreeview.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <baseutils.h>
#include <profiler.h>

#include "TreeView/webtreeitem.h"

namespace {

const QString profilerLabel = QStringLiteral("buildTree::script");

// The whitespace the load call has always collapsed: what QRegExp's \s finds, but for the
// characters a script literal writes as escapes (tabs, line ends and the other controls, the
// line and paragraph separators), which never stood in a run there.
bool collapses(QChar character)
{
    const ushort code = character.unicode();
    return code >= 0x20 && code != 0x2028 && code != 0x2029 && character.isSpace();
}

// Every run of two or more collapsing whitespace characters becomes one space, in place.
void collapseWhitespace(QString &text)
{
    QChar *const characters = text.data();
    const int size = text.size();
    int written = 0;
    for (int i = 0; i < size;) {
        if (!collapses(characters[i])) {
            characters[written++] = characters[i++];
            continue;
        }
        int end = i + 1;
        while (end < size && collapses(characters[end]))
            ++end;
        characters[written++] = end - i >= 2 ? QChar(QLatin1Char(' ')) : characters[i];
        i = end;
    }
    text.truncate(written);
}

// The row's markup inside a div that carries its classes, its whitespace runs collapsed. The
// text around it in the list starts and ends with a tag bracket, so no whitespace run reaches
// across its edges: the parts of all rows joined give the text that collapsing the whole list
// would.
QString wrappedPart(const QString &rowMarkup, const QString &classes)
{
    QString opening = QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"");
    opening += classes;
    opening += QLatin1String("\">");
    QString part;
    if (rowMarkup.contains(QLatin1String("<html>"))) {
        part = rowMarkup;
        part.replace(QLatin1String("<html>"), opening);
        part.replace(QLatin1String("</html>"), QLatin1String("</div>"));
    } else {
        part = opening + rowMarkup + QLatin1String("</div>");
    }
    collapseWhitespace(part);
    return part;
}

// The fixed texts of the list's markup; list names and node numbers need no escape.
const QLatin1String rootOpening("<li id=\"");
const QLatin1String rootIdEnd("\" style=\"position: relative;\"><span class=\"TreeView_expander ");
const QLatin1String rootExpanderEnd("\"></span>");
const QLatin1String listOpening("<ul id=\"");
const QLatin1String tagEnd("\">");
const QLatin1String childIdEnd("\"><span class=\"TreeView_expander leaf\"></span>");
const QLatin1String childEnd("\"></ul></li>");
const QLatin1String rootEnd("</ul></li>");

} // namespace

QString EmbeddedTreeView::builtPart(WebTreeItem *item, QHash<const WebTreeItem *, BuiltRow> &built)
{
    const auto done = built.constFind(item);
    if (done != built.cend())
        return done->part;
    const QString markup = toXml(item);
    const QString classes = item->htmlClass();
    const auto kept = builtRows.constFind(item);
    if (kept != builtRows.cend() && kept->markup == markup && kept->classes == classes)
        return built.insert(item, *kept)->part;
    return built.insert(item, BuiltRow{markup, classes, wrappedPart(markup, classes)})->part;
}

QString EmbeddedTreeView::buildMarkup()
{
    const QString rootPrefix = listName + QLatin1String("__cpp_node");
    const QString nodePrefix = listName + QLatin1String("_cpp_node");

    // Each root's children in row-list order, found in one walk.
    const QList<WebTreeItem *> listed = rows;
    QHash<const WebTreeItem *, QVector<WebTreeItem *>> children;
    for (WebTreeItem *root : listed) {
        if (!root->hasParents())
            children.insert(root, {});
    }
    for (WebTreeItem *child : listed) {
        for (WebTreeItem *parent : child->parents) {
            const auto under = children.find(parent);
            if (under != children.end())
                under->append(child);
        }
    }

    QHash<const WebTreeItem *, BuiltRow> built;
    built.reserve(listed.size());
    // The rows' parts first, in the order they are written, so that the call is sized once.
    QVector<QString> parts;
    int size = 0;
    for (WebTreeItem *root : listed) {
        if (root->hasParents())
            continue;
        parts << builtPart(root, built);
        size += parts.last().size() + 160 + 2 * nodePrefix.size();
        for (WebTreeItem *child : children.value(root)) {
            parts << builtPart(child, built);
            size += parts.last().size() + 120 + 2 * nodePrefix.size();
        }
    }

    QString markup;
    markup.reserve(size);
    int counter = 0;
    int next = 0;
    for (WebTreeItem *root : listed) {
        if (root->hasParents())
            continue;
        const QString rootNode = rootPrefix + QString::number(counter);
        markup += rootOpening;
        markup += rootNode;
        markup += rootIdEnd;
        markup += root->isShowAdditional() ? QLatin1String("leaf") : QLatin1String("collapsed");
        markup += rootExpanderEnd;
        markup += parts.at(next++);
        markup += listOpening;
        markup += nodePrefix;
        markup += QString::number(counter + 1);
        markup += tagEnd;
        nodes.insert(rootNode, root);
        counter += 2;
        for (WebTreeItem *child : children.value(root)) {
            const QString childNode = nodePrefix + QString::number(counter);
            markup += rootOpening;
            markup += childNode;
            markup += childIdEnd;
            markup += parts.at(next++);
            markup += listOpening;
            markup += nodePrefix;
            markup += QString::number(counter + 1);
            markup += childEnd;
            nodes.insert(childNode, child);
            parentNodes.insert(childNode, rootNode);
            counter += 2;
        }
        markup += rootEnd;
    }
    builtRows.swap(built);
    return markup;
}

void EmbeddedTreeView::buildTree()
{
    if (!embeddedFlag)
        return;
    nodes.clear();
    builtMarkup.set(buildMarkup());
    QWebFrame *const frame = webView->page()->currentFrame();
    const QString source = listName + QLatin1String("_markup");
    frame->addToJavaScriptWindowObject(source, &builtMarkup);
    // Emptying the list first is much cheaper for the page than replacing a full list. The
    // object is named through the window, as a list name may begin with a digit.
    Profiler::start(profilerLabel);
    runInCurrentFrame(QLatin1String("CPlusPlus.clear(") + BaseUtils::escapeJsString(listName)
                      + QLatin1String(");CPlusPlus.loadXML('") + listName
                      + QLatin1String("', window[") + BaseUtils::escapeJsString(source)
                      + QLatin1String("].take());"));
    Profiler::stop(profilerLabel);
    // A page that did not take the markup leaves nothing held here.
    builtMarkup.take();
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
