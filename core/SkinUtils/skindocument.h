#ifndef HOLLET_SKINUTILS_SKINDOCUMENT_H
#define HOLLET_SKINUTILS_SKINDOCUMENT_H

// A read-only XML tree of a skin file, kept flat in document order so that the skin
// reader's look-ups walk plain arrays. Whitespace-only text is dropped; comments,
// CDATA sections and processing instructions stay as nodes.

#include <QString>
#include <QVector>

class SkinDocument
{
public:
    enum Kind { Element, Text, CData, Comment, ProcessingInstruction };

    struct ParseError
    {
        QString message;
        qint64 line = 0;
        qint64 column = 0;
    };

    // Replaces the tree by the file's. A file that cannot be read or is not well-formed
    // leaves the tree empty and fills the error.
    bool load(const QString &fileName, ParseError *error);
    bool setContent(const QByteArray &content, ParseError *error);
    void clear();

    // Node indexes; -1 stands for "none".
    int root() const;
    int firstChild(int node) const;
    int nextSibling(int node) const;
    // The first direct child element of that tag name (any element for an empty name).
    int firstChildElement(int node, const QString &name) const;
    // The first element of that tag name below the node, in document order.
    int firstDescendant(int node, const QString &name) const;
    // The next element of that tag name among the node's later siblings.
    int nextSiblingElement(int node, const QString &name) const;

    Kind kind(int node) const { return nodes.at(node).kind; }
    // Tag name of an element, target of an instruction, "#text", "#cdata-section" or "#comment".
    QString nodeName(int node) const;
    // The text of a non-element node; null for an element.
    QString nodeValue(int node) const { return nodes.at(node).value; }
    // The value of the node's first child: null when it has none or it is an element.
    QString firstChildValue(int node) const;

private:
    struct Node
    {
        Kind kind;
        QString name;
        QString value;
        int end;  // one past the node's last descendant
        int next; // next sibling or -1
    };

    QVector<Node> nodes;
};

#endif
