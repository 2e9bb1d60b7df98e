/*
 * Reads XML skin content with QXmlStreamReader into one flat vector of nodes in document order,
 * and answers tree queries by node index, with -1 meaning none. Each node stores end, one past its
 * last descendant, and next, its following sibling. A node's children therefore start at index + 1
 * and its whole subtree is the range up to end. A failed load or parse leaves the document empty.
 */
#include "skindocument.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

bool SkinDocument::load(const QString &fileName, ParseError *error)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = ParseError();
            error->message = file.errorString();
        }
        return false;
    }
    return setContent(file.readAll(), error);
}

bool SkinDocument::setContent(const QByteArray &content, ParseError *error)
{
    clear();
    QXmlStreamReader reader(content);
    nodes.reserve(content.size() / 24);
    // Tag names repeat: each is kept once and shared by every node that bears it.
    QSet<QString> names;
    const auto shared = [&names](const QStringRef &name) {
        // fromRawData wraps the reader's characters without copying, so looking up a name seen
        // before allocates nothing; only a new name is copied by toString and inserted.
        const auto known = names.constFind(QString::fromRawData(name.unicode(), name.size()));
        return known != names.constEnd() ? *known : *names.insert(name.toString());
    };
    // Indexes of the open elements and of the last node written at each depth.
    QVector<int> open;
    // Starts with one -1 for the top level. StartElement pushes a fresh -1 for the new element's
    // children and EndElement pops it, so each depth links only its own siblings.
    QVector<int> last{-1};
    const auto add = [&](Kind kind, QString name, QString value) {
        const int index = nodes.size();
        nodes.append(Node{kind, std::move(name), std::move(value), index + 1, -1});
        if (last.last() >= 0)
            nodes[last.last()].next = index;
        last.last() = index;
        return index;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.append(add(Element, shared(reader.qualifiedName()), QString()));
            last.append(-1);
            break;
        case QXmlStreamReader::EndElement:
            // nodes.size() at the closing tag is one past the element's last descendant. For
            // <a><b/>x</a>, a is 0, b is 1 and the text is 2, so a.end becomes 3, b.end stays 2
            // and b.next is 2.
            nodes[open.last()].end = nodes.size();
            open.removeLast();
            last.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Text, comments and processing instructions outside every element are dropped here
            // and below, which keeps the root element at index 0 for root().
            if (open.isEmpty())
                break;
            // CDATA is tested first, so a whitespace-only CDATA section still becomes a node,
            // while whitespace-only plain text, such as indentation, makes none.
            if (reader.isCDATA()) {
                add(CData, QString(), reader.text().toString());
            } else if (!reader.isWhitespace()) {
                // The stream may hand one text over in pieces; a document holds one node.
                const int previous = last.last();
                // Merging needs the last node at this depth to be text: x<!--c-->y stays two text
                // nodes around the comment.
                if (previous >= 0 && nodes.at(previous).kind == Text)
                    nodes[previous].value += reader.text();
                else
                    add(Text, QString(), reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            if (!open.isEmpty())
                add(Comment, QString(), reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!open.isEmpty())
                add(ProcessingInstruction, reader.processingInstructionTarget().toString(),
                    reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // Entities the reader cannot resolve: their text is unknown, as for a DOM parser.
            break;
        default:
            break;
        }
    }
    // Input that holds no element fails even when the reader reports no error. Either way the
    // reader's position goes into the error and the document is left empty.
    if (reader.hasError() || nodes.isEmpty()) {
        if (error) {
            error->message = reader.hasError() ? reader.errorString()
                                               : QStringLiteral("no root element");
            error->line = reader.lineNumber();
            error->column = reader.columnNumber();
        }
        clear();
        return false;
    }
    return true;
}

void SkinDocument::clear()
{
    nodes.clear();
}

int SkinDocument::root() const
{
    return nodes.isEmpty() ? -1 : 0;
}

int SkinDocument::firstChild(int node) const
{
    if (node < 0)
        return -1;
    // An end above node + 1 means there is at least one descendant, and the first sits right after
    // the node. Text, CDATA and comment nodes keep end = index + 1, so they have no children.
    return nodes.at(node).end > node + 1 ? node + 1 : -1;
}

int SkinDocument::nextSibling(int node) const
{
    return node < 0 ? -1 : nodes.at(node).next;
}

int SkinDocument::firstChildElement(int node, const QString &name) const
{
    // Walks the children through next, skipping grandchildren. An empty name matches any element
    // here, while nextSiblingElement compares names exactly.
    for (int child = firstChild(node); child >= 0; child = nodes.at(child).next) {
        const Node &candidate = nodes.at(child);
        if (candidate.kind == Element && (name.isEmpty() || candidate.name == name))
            return child;
    }
    return -1;
}

// Scans the subtree range in document order, so the result is the first match in depth-first order
// at any depth; the node itself is never tested.
int SkinDocument::firstDescendant(int node, const QString &name) const
{
    if (node < 0)
        return -1;
    const int end = nodes.at(node).end;
    for (int index = node + 1; index < end; ++index) {
        const Node &candidate = nodes.at(index);
        if (candidate.kind == Element && candidate.name == name)
            return index;
    }
    return -1;
}

int SkinDocument::nextSiblingElement(int node, const QString &name) const
{
    for (int sibling = nextSibling(node); sibling >= 0; sibling = nodes.at(sibling).next) {
        const Node &candidate = nodes.at(sibling);
        if (candidate.kind == Element && candidate.name == name)
            return sibling;
    }
    return -1;
}

// node must be a real index: unlike the navigation methods, this one does not take -1.
QString SkinDocument::nodeName(int node) const
{
    const Node &item = nodes.at(node);
    switch (item.kind) {
    case Element:
    case ProcessingInstruction:
        return item.name;
    case Text:
        return QStringLiteral("#text");
    case CData:
        return QStringLiteral("#cdata-section");
    case Comment:
        return QStringLiteral("#comment");
    }
    return QString();
}

// Takes the first child of any kind: for <a><!--c-->x</a> it returns "c", not "x", and for <a/> or
// -1 it returns an empty string.
QString SkinDocument::firstChildValue(int node) const
{
    const int child = firstChild(node);
    if (child < 0)
        return QString();
    return nodes.at(child).value;
}
