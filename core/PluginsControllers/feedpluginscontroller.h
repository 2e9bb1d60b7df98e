#ifndef HOLLET_FEEDPLUGINSCONTROLLER_H
#define HOLLET_FEEDPLUGINSCONTROLLER_H

// The feed module's controller: feeds on the feed filter bar and the feed list.

#include "PluginsControllers/controllerholder.h"
#include "PluginsControllers/feedmodulecontroller.h"

class FeedPlugin;
class RssItem;

class FeedPluginsController : public FeedModuleController
{
    Q_OBJECT
public:
    static ControllerHolder<FeedPluginsController> instance;

    static FeedPluginsController *getInstance();

    ~FeedPluginsController() override;

    void reloadAccounts() override;
    // Hangs the new row under the header of that name, made from the account when the list
    // has none; the list owns both then. No redraw.
    void addToRssList(EmbeddedTreeView *list, QString name, RssItem *row, QSharedPointer<FeedPlugin> account);

protected:
    FeedPluginsController();

    QList<WebTreeItem *> newestEntryRows(BaseFeedPlugin *account) override;
    MessageGroup *newHeader(BaseFeedPlugin *account) override;
};

#endif
