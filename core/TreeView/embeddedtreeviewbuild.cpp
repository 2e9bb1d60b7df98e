// The whole-list build: the list emptied and all rows loaded in one script, each row's part kept
// from the last build while the row's markup stays the same.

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

// The row's markup inside a div that carries its classes.
QString wrapped(const QString &rowMarkup, const QString &classes)
{
    QString opening = QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"");
    opening += classes;
    opening += QLatin1String("\">");
    if (rowMarkup.contains(QLatin1String("<html>"))) {
        QString replaced = rowMarkup;
        replaced.replace(QLatin1String("<html>"), opening);
        replaced.replace(QLatin1String("</html>"), QLatin1String("</div>"));
        return replaced;
    }
    return opening + rowMarkup + QLatin1String("</div>");
}

// The wrapped markup as it stands inside the load call's string literal, its whitespace runs
// collapsed. The text around it in the call ends and starts with a tag bracket, so neither
// the escaping of "</" nor a whitespace run reaches across its edges: the parts of all rows
// joined give the text that escaping and collapsing the whole markup would.
QString scriptPart(const QString &rowMarkup, const QString &classes)
{
    const QString literal = BaseUtils::escapeJsString(wrapped(rowMarkup, classes));
    QString part = literal.mid(1, literal.size() - 2);
    collapseWhitespace(part);
    return part;
}

// The fixed texts of the markup as they stand inside the literal: quotes come with a
// backslash and "</" as "<\/", which reads back as the escaper's "\u003c/" does. They are
// the code's own texts; list names and node numbers need no escape.
const QLatin1String rootOpening("<li id=\\\"");
const QLatin1String rootIdEnd("\\\" style=\\\"position: relative;\\\"><span class=\\\"TreeView_expander ");
const QLatin1String rootExpanderEnd("\\\"><\\/span>");
const QLatin1String listOpening("<ul id=\\\"");
const QLatin1String tagEnd("\\\">");
const QLatin1String childIdEnd("\\\"><span class=\\\"TreeView_expander leaf\\\"><\\/span>");
const QLatin1String childEnd("\\\"><\\/ul><\\/li>");
const QLatin1String rootEnd("<\\/ul><\\/li>");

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
    return built.insert(item, BuiltRow{markup, classes, scriptPart(markup, classes)})->part;
}

QString EmbeddedTreeView::buildCall()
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

    QString call;
    call.reserve(size + listName.size() + 32);
    // Emptying the list first is much cheaper for the page than replacing a full list.
    call += QLatin1String("CPlusPlus.clear(");
    call += BaseUtils::escapeJsString(listName);
    call += QLatin1String(");CPlusPlus.loadXML('");
    call += listName;
    call += QLatin1String("', \"");
    int counter = 0;
    int next = 0;
    for (WebTreeItem *root : listed) {
        if (root->hasParents())
            continue;
        const QString rootNode = rootPrefix + QString::number(counter);
        call += rootOpening;
        call += rootNode;
        call += rootIdEnd;
        call += root->isShowAdditional() ? QLatin1String("leaf") : QLatin1String("collapsed");
        call += rootExpanderEnd;
        call += parts.at(next++);
        call += listOpening;
        call += nodePrefix;
        call += QString::number(counter + 1);
        call += tagEnd;
        nodes.insert(rootNode, root);
        counter += 2;
        for (WebTreeItem *child : children.value(root)) {
            const QString childNode = nodePrefix + QString::number(counter);
            call += rootOpening;
            call += childNode;
            call += childIdEnd;
            call += parts.at(next++);
            call += listOpening;
            call += nodePrefix;
            call += QString::number(counter + 1);
            call += childEnd;
            nodes.insert(childNode, child);
            parentNodes.insert(childNode, rootNode);
            counter += 2;
        }
        call += rootEnd;
    }
    call += QLatin1String("\");");
    builtRows.swap(built);
    return call;
}

void EmbeddedTreeView::buildTree()
{
    if (!embeddedFlag)
        return;
    nodes.clear();
    const QString call = buildCall();
    Profiler::start(profilerLabel);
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
