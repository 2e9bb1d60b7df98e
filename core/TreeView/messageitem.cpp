/*
 * Builds one mail row from the sender, mailbox login, subject and receive time, escaping the texts
 * at construction, and renders them as HTML with an optional star. A double click opens the
 * built-in browser named here on the mailbox login, through the helper's page. The one-entry menu
 * emits messageDelete with the row itself. Rows compare by receive time, later first.
 */
#include "messageitem.h"

#include <QMenu>

#include <baseutils.h>
#include <fakewebpage.h>

#include "Plugin/mailboxplugin.h"
#include "TreeView/webtreeactionhelper.h"

namespace {

// The built-in browser is addressed by this name both to open it and to send it the URI.
const QString browserName = QStringLiteral("Tarnis.Browser");

QString escaped(const QString &text)
{
    return BaseUtils::escapeHtmlString(text, false);
}

QString loginOf(const MailboxEvent::MessageEvent &event)
{
    // The notice holds its account weakly, so toStrongRef gives null once the account is gone.
    const QSharedPointer<MailboxPlugin> account = event.getSource().toStrongRef();
    return account ? account->getLogin() : QString();
}

} // namespace

MessageItem::MessageItem()
{
    setNewNotification(false);
    setCounter(0);
    setShowAdditional(false);
}

// Members initialise in declaration order, so receiver is escaped from the parameter before login
// moves it out. Login keeps the raw text; reordering the members would leave one of them empty.
MessageItem::MessageItem(QString sender, QString receiver, QString topic, QDateTime receiveTime)
    : sender(escaped(sender))
    , receiver(escaped(receiver))
    , topic(escaped(topic))
    , receiveTime(std::move(receiveTime))
    , login(std::move(receiver))
{
    setNewNotification(false);
    setCounter(0);
    setShowAdditional(false);
}

MessageItem::MessageItem(MailboxEvent::MessageEvent event)
    : MessageItem(event.getFrom(), loginOf(event), event.getSubject(), event.getTime())
{
}

void MessageItem::doubleClick(WebTreeActionHelper *helper)
{
    if (custom)
        return;
    helper->fakeWebPage()->openBrowser(browserName);
    helper->fakeWebPage()->openUri(browserName, login, QString(), true);
}

void MessageItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

void MessageItem::createContextMenu()
{
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    // The action is parented to the menu, so it is freed with the menu.
    QAction *remove = new QAction(tr("Usuń"), menu);
    menu->addAction(remove);
    connect(remove, &QAction::triggered, this, &MessageItem::actionDelete);
    setContextMenu(menu);
}

QString MessageItem::toXML()
{
    QString markup = QStringLiteral("<html><div>");
    if (isNewNotification())
        markup += QLatin1String("<img class='Star' src='img/star.png'/>");
    // An empty subject shows a placeholder text; the date uses Qt::TextDate.
    markup += QLatin1String("<span class='Topic'>")
        + (topic.isEmpty() ? tr("[Brak tematu]") : topic)
        + QLatin1String("</span></div><div><span class='Sender'>Od: <em>") + sender
        + QLatin1String("</em></span></div><div class='Date'>")
        + receiveTime.toString(Qt::TextDate) + QLatin1String("</div></html>");
    return markup;
}

QString MessageItem::getSender() const
{
    return sender;
}

QString MessageItem::getReceiver() const
{
    return receiver;
}

QString MessageItem::getTopic() const
{
    return topic;
}

QDateTime MessageItem::getReceiveTime() const
{
    return receiveTime;
}

QUrl MessageItem::getAddress() const
{
    return address;
}

void MessageItem::setAddress(QUrl address)
{
    this->address = std::move(address);
}

void MessageItem::setAddress(QString address)
{
    this->address = QUrl(address);
}

bool MessageItem::isCustom() const
{
    return custom;
}

void MessageItem::setCustom(bool custom)
{
    this->custom = custom;
}

bool MessageItem::operator<(const MessageItem &other) const
{
    // For example, a mail received at 10:00 is less than one received at 9:00 the same day, so it
    // comes first.
    return other.receiveTime < receiveTime;
}

void MessageItem::actionDelete()
{
    emit messageDelete(this);
}
