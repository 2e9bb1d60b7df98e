#ifndef HOLLET_RSSITEM_H
#define HOLLET_RSSITEM_H

// The row of one feed entry in the feed list: its title, date text and a short tag-free
// excerpt, newest first; a double click opens the entry's link in the desktop's browser.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include "Feed/ffeedevent.h"
#include "TreeView/webtreeitem.h"

class RssItem : public WebTreeItem
{
    Q_OBJECT
public:
    RssItem();
    // The id is escaped for HTML; the other texts are kept as given.
    RssItem(const QString &id, const QString &subject, const QDateTime &date, const QString &dateStr);
    // The id is the feed's address; an entry whose account is gone gets an empty id.
    explicit RssItem(FeedEvent::FeedEvent event);
    ~RssItem() override;

    QString getId() const;
    QDateTime getDate() const;
    QString getDateStr() const;
    // The body as the feed gave it, with line-break tags escaped once the row was drawn.
    QString getBody() const;
    void setBody(QString body);
    QUrl getAddress() const;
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
    bool operator<(const RssItem &other) const;

private:
    QString id;
    QString subject;
    QDateTime date;
    QString dateStr;
    QUrl address;
    // Once the row is drawn, the body's line breaks are escaped when the body is first asked
    // for: drawing needs only the excerpt, from the body's start.
    mutable QString body;
    mutable bool bodyRewritten = false;
    // The excerpt of the body as it stands; empty until drawn or after the body changed.
    QString excerpt;
    bool excerptMade = false;
};

#endif
