#ifndef HOLLET_COMMUNITYPLUGINSCONTROLLER_H
#define HOLLET_COMMUNITYPLUGINSCONTROLLER_H

// The community module's controller: portal accounts on the community filter bar, their
// links and icons, and the community list filtered by account.

#include "Community/cevent.h"
#include "PluginsControllers/controllerholder.h"
#include "PluginsControllers/timeoutplugincontroller.h"
#include "qsharedptrlist.h"

class CommunityPlugin;

class CommunityPluginsController : public TimeoutPluginController
{
    Q_OBJECT
public:
    static ControllerHolder<CommunityPluginsController> instance;

    static CommunityPluginsController *getInstance();
    // Whether the controller exists; asking never creates it.
    static bool hasInstance();

    ~CommunityPluginsController() override;

    // The account part of a link is the account id: portal name, "::", login.
    QWeakPointer<TimeoutPlugin> getPluginFromLink(QString link) override;
    // Hands the account's stored events on with addToCommunityList; the list is not touched.
    void filterAddPluginToList(EmbeddedTreeView *list, QSharedPointer<TimeoutPlugin> account) override;
    // Takes the account's rows and the groups left empty out of the list, then redraws it.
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

    // The active icon file of the account that the link names; empty when none.
    QString getActiveIcon(QString link);
    // The first skin icon whose name holds the portal name, letter case ignored.
    QString getFileIconForPlugin(QSharedPointer<CommunityPlugin> account, bool active);
    // Takes out the group rows that no listed row hangs under; no redraw.
    void removeEmptyGroups(EmbeddedTreeView *list);
    // Takes out the rows of the account's portal whose account this controller no longer
    // lists, then the groups left empty, and redraws the list.
    void removeWrongNotificationsAfterChange(EmbeddedTreeView *list,
                                             QSharedPointer<CommunityPlugin> account);

signals:
    void addToCommunityList(QSharedPtrList<CommunityEvent::Event> events);

protected:
    CommunityPluginsController();
};

#endif
