/*
 * Gives the blog module its controller: a single instance, made on first request, lists the blog
 * accounts from the accounts loader and fills in the two hooks of the shared feed-module
 * controller. The shared code calls newestEntryRows and newHeader when an account is switched on
 * in the list. addToBlogList places one new post under its blog's header through the same placeRow
 * path.
 */
#include "blogpluginscontroller.h"

#include <logline.h>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "TreeView/blogitem.h"
#include "TreeView/blogmessagegroup.h"
#include "TreeView/embeddedtreeview.h"
#include "database.h"

// The holder's QPointer reads null once the controller is deleted, so the next getInstance makes a
// fresh one.
ControllerHolder<BlogPluginsController> BlogPluginsController::instance;

BlogPluginsController *BlogPluginsController::getInstance()
{
    return instance.obtain([] { return new BlogPluginsController(); });
}

// Both removal log lines are non-empty, so removing a blog from the list logs twice: once before
// the account is read and once after.
BlogPluginsController::BlogPluginsController()
    : FeedModuleController({QStringLiteral("blog"), QStringLiteral("blogicons"),
                            QStringLiteral("/img/blog/filtericons/active.png"),
                            QStringLiteral("/img/blog/filtericons/inactive.png"),
                            &SkinXMLParser::getBlogFilterIcons,
                            QStringLiteral("PluginsControllers/blogpluginscontroller.cpp"),
                            QStringLiteral("filter delete"), QStringLiteral("filter delete after cast")})
{
    listAccounts(AccountsLoader::getInstance()->getBlogAccounts());
}

BlogPluginsController::~BlogPluginsController() = default;

void BlogPluginsController::reloadAccounts()
{
    // Emptying the list first means that afterwards it holds only what listAccounts adds from the
    // loader's current accounts.
    accounts.clear();
    listAccounts(AccountsLoader::getInstance()->getBlogAccounts());
}

QList<WebTreeItem *> BlogPluginsController::newestEntryRows(BaseFeedPlugin *account)
{
    QList<WebTreeItem *> rows;
    Database *database = Database::getInstance();
    // With no database there are no rows, so filterAddPluginToList appends only the bare header.
    if (!database)
        return rows;
    const QList<BlogEvent::FeedEvent> entries =
        database->getLastBlogElements(account->getUrl(), newestEntries);
    for (const BlogEvent::FeedEvent &entry : entries) {
        // An entry whose source weak pointer no longer resolves is logged and gets no row.
        if (!entry.getSource().toStrongRef()) {
            LOG_DEBUG() << "Blog post without a registered account left out:" << account->getUrl();
            continue;
        }
        auto *row = new BlogItem(entry);
        row->setBody(entry.getBody());
        row->setAddress(entry.getLink());
        rows << row;
    }
    return rows;
}

MessageGroup *BlogPluginsController::newHeader(BaseFeedPlugin *account)
{
    return new BlogMessageGroup(account->getDisplayName(), account->getUrl(),
                                QStringLiteral("bloglist"));
}

void BlogPluginsController::addToBlogList(EmbeddedTreeView *list, QString name, BlogItem *row,
                                          QSharedPointer<BlogPlugin> account)
{
    // The shared pointer keeps the account alive while placeRow reads it through the raw pointer.
    placeRow(list, name, row, account.data());
}
