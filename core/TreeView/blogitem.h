#ifndef HOLLET_BLOGITEM_H
#define HOLLET_BLOGITEM_H

// The row of one blog entry in the blog list: its escaped title, date and a short tag-free
// excerpt, newest first; a double click opens the entry's link in the desktop's browser.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include "Blog/bfeedevent.h"
#include "TreeView/webtreeitem.h"

class BlogItem : public WebTreeItem
{
    Q_OBJECT
public:
    // The id and the subject are escaped for HTML.
    BlogItem(const QString &id, const QString &subject, const QDateTime &date);
    // The id is the blog's address (empty when the account is gone), the subject escaped;
    // body and link are set afterwards.
    explicit BlogItem(BlogEvent::FeedEvent event);
    ~BlogItem() override;

    QString getId() const;
    QDateTime getDate() const;
    // The body as given, with line-break tags escaped once the row was drawn.
    QString getBody();
    void setBody(QString body);
    QUrl getAddress();
    void setAddress(QUrl address);
    void setAddress(const QString &address);

    // Opens the link when it is a web or mail address; anything else is logged and ignored.
    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    // An entry row has no menu.
    void createContextMenu() override;
    // Draws the row; from then on the body counts as having its line-break tags escaped.
    QString toXML() override;

    using WebTreeItem::operator<;
    // True when this entry is newer: entries sort newest first.
    bool operator<(const BlogItem &other) const;

private:
    QString id;
    QString subject;
    QDateTime date;
    // Once the row is drawn, the body's line breaks are escaped when the body is first asked
    // for: drawing needs only the excerpt, from the body's start.
    QString body;
    bool bodyRewritten = false;
    QUrl address;
    // The excerpt of the body as it stands; empty until drawn or after the body changed.
    QString excerpt;
    bool excerptMade = false;
};

#endif
