#ifndef HOLLET_BLOGPLUGINSCONTROLLER_H
#define HOLLET_BLOGPLUGINSCONTROLLER_H

// The blog module's controller: blogs on the blog filter bar and the blog list.

#include "PluginsControllers/controllerholder.h"
#include "PluginsControllers/feedmodulecontroller.h"

class BlogPlugin;
class BlogItem;

class BlogPluginsController : public FeedModuleController
{
    Q_OBJECT
public:
    static ControllerHolder<BlogPluginsController> instance;

    static BlogPluginsController *getInstance();

    ~BlogPluginsController() override;

    void reloadAccounts() override;
    // Hangs the new row under the header of that name, made from the account when the list
    // has none; the list owns both then. No redraw.
    void addToBlogList(EmbeddedTreeView *list, QString name, BlogItem *row, QSharedPointer<BlogPlugin> account);

protected:
    BlogPluginsController();

    QList<WebTreeItem *> newestEntryRows(BaseFeedPlugin *account) override;
    MessageGroup *newHeader(BaseFeedPlugin *account) override;
};

#endif
