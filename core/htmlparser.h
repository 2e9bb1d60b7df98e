#ifndef HOLLET_HTMLPARSER_H
#define HOLLET_HTMLPARSER_H

// Edits one HTML page as text before it is shown: repairs a missing head, adds the list
// scripts and directory prefixes to the head, fills the description box and puts the
// advertisement banner in place of its placeholder.

#include <QString>
#include <QVector>

class HtmlParser
{
public:
    // Empty, with the data directory as base directory.
    HtmlParser();
    // The page text, with the application directory as base directory; parsed at once.
    explicit HtmlParser(const QString &page);
    // Reads the page file fileName in directory.
    HtmlParser(const QString &fileName, const QString &directory);

    // Takes the page text and parses it; always true.
    bool load(const QString &page);
    // Reads the page file (UTF-8) and parses it; false when it cannot be opened, which
    // leaves the page empty.
    bool load(const QString &fileName, const QString &directory);
    // trim() then findHead().
    void parse();
    // Removes the spaces after every "<", before every ">" and after every "/".
    void trim();
    // Finds "<head>" (inserting the default head when there is none) and its "</head>";
    // returns where the head starts.
    int findHead();
    // Inserts text at the end of the head (the end of the page without "</head>").
    void append(const QString &text);
    // Adds the six list scripts from directory to the head; returns the page.
    QString addScriptAndCss(QString directory);
    // Puts directory in front of every occurrence of text inside the head; false when the
    // head holds none.
    bool replace(const QString &text, QString directory);
    void setDefaultHead(const QString &head) { defaultHead = head; }
    // Replaces the text of the description box's link by the markup, after the allowlist.
    void setDescription(const QString &markup);
    // Builds the 300x60 banner around the markup, after the allowlist.
    void prepareAdvert(const QString &markup);
    // Replaces the top-level banner placeholder of the body by the banner.
    bool setProperAdvert();
    QString getContent() const { return content; }
    // Changes nothing.
    void erase(const QString &text);

private:
    void setBaseDir(const QString &directory);
    void buildDefaultHead();
    int clampedHeadEnd() const;
    // Puts text in place of the length characters at each of the ascending positions.
    void replaceAt(const QVector<int> &positions, int length, const QString &text);

    QString fileName;
    QString baseDir;
    QString defaultHead;
    QString content;
    int headStart = 0;
    int headEnd = 0;
    QString advert;
};

#endif
