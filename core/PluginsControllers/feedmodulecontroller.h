#ifndef HOLLET_FEEDMODULECONTROLLER_H
#define HOLLET_FEEDMODULECONTROLLER_H

// What the feed and the blog module controllers share: accounts named by their address,
// their icons and links on the module's filter bar, and the module's list filled with each
// switched-on account's newest stored entries under its header.

#include "PluginsControllers/timeoutplugincontroller.h"
#include "SkinUtils/skinxmlparser.h"

class BaseFeedPlugin;
class MessageGroup;
class WebTreeItem;

class FeedModuleController : public TimeoutPluginController
{
    Q_OBJECT
public:
    // Everything in which the two modules differ but their types.
    struct Texts
    {
        QString module;
        QString iconsDir;
        QString defaultActiveIcon;
        QString defaultInactiveIcon;
        SkinXMLParser::FilterIcons *(SkinXMLParser::*skinIcons)();
        // Source and lines of the log of a removal: before and after the account is read.
        QString logSource;
        QString removalLine;
        QString removalAfterCastLine;
    };

    ~FeedModuleController() override;

    // The address is what follows the link's first "filter/".
    QWeakPointer<TimeoutPlugin> getPluginFromLink(QString link) override;
    // The first live account with exactly this address.
    QWeakPointer<TimeoutPlugin> getPluginFromAddress(QString address);
    // The header and the ten newest entries of the account, then one redraw.
    void filterAddPluginToList(EmbeddedTreeView *list, QSharedPointer<TimeoutPlugin> account) override;
    // The first header of the account's address and every row under it leave the list.
    void filterDeletePluginFromList(EmbeddedTreeView *list,
                                    QSharedPointer<TimeoutPlugin> account) override;
    QString getDefaultActiveIcon(QSharedPointer<TimeoutPlugin> account) override;
    QString getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin> account) override;
    IconMap *getIconsFromSkin() override;
    void setIconOnPage(QSharedPointer<TimeoutPlugin> account) override;
    void setUrlOnPage(QSharedPointer<TimeoutPlugin> account) override;
    void unsetIconPlaceOnPage(int position) override;
    QWeakPointer<TimeoutPlugin> onClickedIcon(QString link) override;

protected:
    explicit FeedModuleController(Texts texts);

    // Rows of the account's newest stored entries, newest first; an entry whose source
    // account is gone makes no row.
    virtual QList<WebTreeItem *> newestEntryRows(BaseFeedPlugin *account) = 0;
    virtual MessageGroup *newHeader(BaseFeedPlugin *account) = 0;
    // Hangs the row under the root row of that name, made from the account first when the
    // list has none. No redraw.
    void placeRow(EmbeddedTreeView *list, const QString &name, WebTreeItem *row,
                  BaseFeedPlugin *account);

    static constexpr int newestEntries = 10;

private:
    const Texts texts;
};

#endif
