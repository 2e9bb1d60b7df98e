#ifndef HOLLET_MAILBOXPLUGINSCONTROLLER_H
#define HOLLET_MAILBOXPLUGINSCONTROLLER_H

// The mail module's controller: mailboxes on the mail filter bar, their links and icons, and
// the mail list filled with each switched-on mailbox's newest mails.

#include "PluginsControllers/controllerholder.h"
#include "PluginsControllers/timeoutplugincontroller.h"

class MailboxPlugin;
class MessageItem;

class MailboxPluginsController : public TimeoutPluginController
{
    Q_OBJECT
public:
    static ControllerHolder<MailboxPluginsController> instance;

    static MailboxPluginsController *getInstance();

    ~MailboxPluginsController() override;

    // The account part of a link is the mailbox's login.
    QWeakPointer<TimeoutPlugin> getPluginFromLink(QString link) override;
    // A header and the ten newest shown mails of the mailbox, then a redraw.
    void filterAddPluginToList(EmbeddedTreeView *list, QSharedPointer<TimeoutPlugin> account) override;
    // The mailbox's header and every row under it leave the list.
    void filterDeletePluginFromList(EmbeddedTreeView *list,
                                    QSharedPointer<TimeoutPlugin> account) override;
    void reloadAccounts() override;
    QString getDefaultActiveIcon(QSharedPointer<TimeoutPlugin> account) override;
    QString getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin> account) override;
    IconMap *getIconsFromSkin() override;
    void setIconOnPage(QSharedPointer<TimeoutPlugin> account) override;
    void setUrlOnPage(QSharedPointer<TimeoutPlugin> account) override;
    void unsetIconPlaceOnPage(int position) override;
    QWeakPointer<TimeoutPlugin> onClickedIcon(QString link) override;

    // The first skin icon whose name holds the provider, letter case ignored.
    QString getFileIconForPlugin(QSharedPointer<MailboxPlugin> account, bool active);
    // Hangs the new row under the login's header, made first when the list has none; the
    // list owns both then. No redraw.
    void addToMailList(EmbeddedTreeView *list, QString login, MessageItem *row);

protected:
    MailboxPluginsController();

private:
    // Hangs the row under the login's header, made with that name when the list has none.
    void placeRow(EmbeddedTreeView *list, const QString &login, const QString &name,
                  MessageItem *row);
    // The display name of the listed mailbox with the login, else of the registry's one.
    QString displayNameOf(const QString &login);
};

#endif
