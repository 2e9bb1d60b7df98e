#ifndef HOLLET_MESSAGEITEM_H
#define HOLLET_MESSAGEITEM_H

// The row of one mail in the mail list: subject, sender and date, newest first; a double
// click opens the built-in browser for the mailbox, the menu asks for the row's deletion.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include "Mailbox/mmessageevent.h"
#include "TreeView/webtreeitem.h"

class MessageItem : public WebTreeItem
{
    Q_OBJECT
public:
    MessageItem();
    // The texts are escaped for HTML; receiver is the mailbox's login.
    MessageItem(QString sender, QString receiver, QString topic, QDateTime receiveTime);
    // From a mail notice; a notice whose account is gone gives an empty receiver.
    explicit MessageItem(MailboxEvent::MessageEvent event);

    // Opens the browser for the mailbox, unless the mailbox is a custom one.
    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    // One entry, which asks for the row's deletion; made once per row.
    void createContextMenu() override;
    QString toXML() override;

    QString getSender() const;
    QString getReceiver() const;
    QString getTopic() const;
    QDateTime getReceiveTime() const;
    QUrl getAddress() const;
    void setAddress(QUrl address);
    void setAddress(QString address);
    // A mailbox given by its own server's host and protocol.
    bool isCustom() const;
    void setCustom(bool custom);

    using WebTreeItem::operator<;
    // True when this mail was received later: mail rows sort newest first.
    bool operator<(const MessageItem &other) const;

signals:
    void messageDelete(WebTreeItem *item);

private slots:
    void actionDelete();

private:
    QString sender;
    QString receiver;
    QString topic;
    QDateTime receiveTime;
    QUrl address;
    bool custom = false;
    // The mailbox's login as the account knows it, for the browser.
    QString login;
};

#endif
