/*
 * Passes the main program's requests on to the four module controllers for community, mail, feed
 * and blog. It keeps moduleNames so a request by module name finds its controller, and so a
 * controller's signal goes out named by its module. The slots for adding, changing, deleting and
 * activating accounts all go through a few shared helpers, which take the module's controller and,
 * where needed, its tree list. Icon clicks go through iconClicked, which filters the list and
 * emits the module's switched signal through a pointer to member. Filter setup waits for
 * setWebView, and initAllControllers runs once until resetInitialized.
 */
#include "allpluginscontroller.h"

#include <QWebView>

#include <logline.h>

#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "PluginsControllers/blogpluginscontroller.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "PluginsControllers/feedpluginscontroller.h"
#include "PluginsControllers/mailboxpluginscontroller.h"
#include "TreeView/embeddedtreeview.h"

namespace {
// These names are the keys of moduleNames and the module strings in the outgoing signals. The feed
// module is "rss".
const QString community = QStringLiteral("community");
const QString mail = QStringLiteral("mail");
const QString rss = QStringLiteral("rss");
const QString blog = QStringLiteral("blog");

// Makes no type check: every account passed here is taken to be a TimeoutPlugin.
QSharedPointer<TimeoutPlugin> timeout(const QSharedPointer<Plugin> &account)
{
    return account.staticCast<TimeoutPlugin>();
}
} // namespace

ControllerHolder<AllPluginsController> AllPluginsController::instance;

AllPluginsController *AllPluginsController::getInstance()
{
    // The factory lambda is the only caller of the private constructor.
    return instance.obtain([] { return new AllPluginsController(); });
}

// Takes the four module controller singletons, one per module.
AllPluginsController::AllPluginsController()
    : communityController(CommunityPluginsController::getInstance())
    , mailController(MailboxPluginsController::getInstance())
    , feedController(FeedPluginsController::getInstance())
    , blogController(BlogPluginsController::getInstance())
{
    // Icon files are loaded for every module before anything else uses the controllers.
    preInit();
    // The map is read both ways: value() gives a controller's name, and key() gives a name's
    // controller by a linear scan.
    moduleNames.insert(communityController, community);
    moduleNames.insert(mailController, mail);
    moduleNames.insert(feedController, rss);
    moduleNames.insert(blogController, blog);
    for (TimeoutPluginController *controller :
         {communityController, mailController, feedController, blogController}) {
        // Each controller's download-now signals arrive here and go out again under its module
        // name.
        connect(controller, &TimeoutPluginController::downloadNowStarted, this,
                &AllPluginsController::onDownloadNowStarted);
        connect(controller, &TimeoutPluginController::downloadNowFinished, this,
                &AllPluginsController::onDownloadNowFinished);
    }
}

AllPluginsController::~AllPluginsController() = default;

void AllPluginsController::setWebView(QWebView *view)
{
    // The view is kept through a QPointer and also handed to every module controller.
    webView = view;
    for (TimeoutPluginController *controller :
         {communityController, mailController, feedController, blogController})
        controller->setWebPage(view);
}

void AllPluginsController::setCommunityList(EmbeddedTreeView *list)
{
    communityList = list;
}

void AllPluginsController::setMailList(EmbeddedTreeView *list)
{
    mailList = list;
}

void AllPluginsController::setFeedList(EmbeddedTreeView *list)
{
    feedList = list;
}

void AllPluginsController::setBlogList(EmbeddedTreeView *list)
{
    blogList = list;
}

void AllPluginsController::preInit()
{
    for (TimeoutPluginController *controller :
         {communityController, mailController, feedController, blogController})
        controller->preInit();
}

void AllPluginsController::initModule(TimeoutPluginController *controller)
{
    // Without a view nothing is set up. Otherwise the filters get the module name, for example
    // "mail" for mailController.
    if (!webView)
        return;
    controller->initFilters(moduleNames.value(controller));
    controller->initIcons();
}

void AllPluginsController::initCommunityController()
{
    initModule(communityController);
}

void AllPluginsController::initMailController()
{
    initModule(mailController);
}

void AllPluginsController::initFeedController()
{
    initModule(feedController);
}

void AllPluginsController::initBlogController()
{
    initModule(blogController);
}

void AllPluginsController::initAllControllers()
{
    // The flag is set even when no view was set and each module was skipped. Only resetInitialized
    // then lets a later call try again.
    if (initialized)
        return;
    initCommunityController();
    initMailController();
    initFeedController();
    initBlogController();
    initialized = true;
}

void AllPluginsController::resetInitialized()
{
    initialized = false;
}

TimeoutPluginController *AllPluginsController::controllerOf(const QString &module) const
{
    // An unknown name, for example "chat", gives nullptr.
    return moduleNames.key(module, nullptr);
}

void AllPluginsController::initController(QString module)
{
    TimeoutPluginController *controller = controllerOf(module);
    if (!controller)
        return;
    // Clears the lists, reloads the accounts, reloads the icon files, then draws the filters and
    // icons. Unlike initModule, this runs without a view.
    controller->clearListsAndMaps();
    controller->reloadAccounts();
    controller->preInit();
    controller->initFilters(module);
    controller->initIcons();
}

void AllPluginsController::disposeJSController(QString module)
{
    if (TimeoutPluginController *controller = controllerOf(module))
        controller->disposeJSController(module);
}

bool AllPluginsController::isCommunityActive(QString id)
{
    return communityController->isActive(id);
}

bool AllPluginsController::isMailActive(QString id)
{
    return mailController->isActive(id);
}

bool AllPluginsController::isFeedActive(QString id)
{
    return feedController->isActive(id);
}

bool AllPluginsController::isBlogActive(QString id)
{
    return blogController->isActive(id);
}

bool AllPluginsController::hasAccounts(QString module)
{
    // Chat has no controller here but always counts as having accounts. Any other unknown module
    // gives false.
    if (module == QLatin1String("chat"))
        return true;
    TimeoutPluginController *controller = controllerOf(module);
    return controller && controller->getAccountsNumber() > 0;
}

// Account events.

void AllPluginsController::added(TimeoutPluginController *controller,
                                 const QSharedPointer<Plugin> &account)
{
    // A null account changes nothing.
    if (!account)
        return;
    controller->onAddPlugin(account);
    // The page's icon and link are set after the controller has taken the account in.
    controller->setIconOnPage(timeout(account));
    controller->setUrlOnPage(timeout(account));
}

void AllPluginsController::changed(TimeoutPluginController *controller,
                                   const QSharedPointer<Plugin> &account)
{
    if (!account)
        return;
    controller->onChangePlugin(account);
    controller->setIconOnPage(timeout(account));
    controller->setUrlOnPage(timeout(account));
}

void AllPluginsController::deleted(TimeoutPluginController *controller, EmbeddedTreeView *list,
                                   const QSharedPointer<Plugin> &account)
{
    if (!account)
        return;
    controller->onDeletePlugin(account);
    // Without its list a module still forgets the account; filterList leaves a null list alone.
    controller->filterList(list, timeout(account));
}

void AllPluginsController::activationChanged(TimeoutPluginController *controller,
                                             EmbeddedTreeView *list,
                                             const QSharedPointer<Plugin> &account)
{
    // Without the module's list nothing happens, not even the activation switch.
    if (!account || !list)
        return;
    // switchActivation runs first, so the icon and the list filtering below see the account's
    // state after it.
    account->switchActivation();
    controller->setIconOnPage(timeout(account));
    controller->filterList(list, timeout(account));
}

void AllPluginsController::onAddCommunityAccount(QSharedPointer<CommunityPlugin> account)
{
    added(communityController, account);
}

void AllPluginsController::onDeleteCommunityAccount(QSharedPointer<CommunityPlugin> account)
{
    deleted(communityController, communityList, account);
}

void AllPluginsController::onChangeCommunityAccount(QSharedPointer<CommunityPlugin> account)
{
    // The controller learns of the change even without a list. Only the tree rebuild needs one.
    changed(communityController, account);
    if (!account || !communityList)
        return;
    // Reached through the community singleton, because the member is typed as the base controller.
    // It is the same object.
    CommunityPluginsController::getInstance()->removeWrongNotificationsAfterChange(communityList,
                                                                                   account);
    // Rebuilds the tree, then collapses it.
    communityList->buildTree();
    communityList->collapsBuildedTree();
}

void AllPluginsController::onAddMailAccount(QSharedPointer<MailboxPlugin> account)
{
    added(mailController, account);
}

void AllPluginsController::onDeleteMailAccount(QSharedPointer<MailboxPlugin> account)
{
    deleted(mailController, mailList, account);
}

void AllPluginsController::onChangeMailAccount(QSharedPointer<MailboxPlugin> account)
{
    changed(mailController, account);
}

void AllPluginsController::onAddFeedAccount(QSharedPointer<FeedPlugin> account)
{
    added(feedController, account);
}

void AllPluginsController::onDeleteFeedAccount(QSharedPointer<FeedPlugin> account)
{
    deleted(feedController, feedList, account);
}

void AllPluginsController::onChangeFeedAccount(QSharedPointer<FeedPlugin> account)
{
    changed(feedController, account);
}

void AllPluginsController::onAddBlogAccount(QSharedPointer<BlogPlugin> account)
{
    added(blogController, account);
}

void AllPluginsController::onDeleteBlogAccount(QSharedPointer<BlogPlugin> account)
{
    deleted(blogController, blogList, account);
}

void AllPluginsController::onChangeBlogAccount(QSharedPointer<BlogPlugin> account)
{
    changed(blogController, account);
}

void AllPluginsController::onCommunityActivationChanged(QSharedPointer<CommunityPlugin> account)
{
    activationChanged(communityController, communityList, account);
}

void AllPluginsController::onMailActivationChanged(QSharedPointer<MailboxPlugin> account)
{
    activationChanged(mailController, mailList, account);
}

void AllPluginsController::onFeedActivationChanged(QSharedPointer<FeedPlugin> account)
{
    activationChanged(feedController, feedList, account);
}

void AllPluginsController::onBlogActivationChanged(QSharedPointer<BlogPlugin> account)
{
    activationChanged(blogController, blogList, account);
}

void AllPluginsController::onConnectionOK(QSharedPointer<Plugin> plugin)
{
    // Asks each of the four controllers, and redraws the icon on whichever lists the account.
    for (TimeoutPluginController *controller : moduleNames.keys()) {
        if (controller->containsPlugin(plugin))
            controller->setIconOnPage(timeout(plugin));
    }
}

void AllPluginsController::onConnectionError(QSharedPointer<Plugin> plugin,
                                             QSharedPointer<PluginError>)
{
    // An error redraws the icon the same way. The PluginError argument is unused, because the icon
    // follows the account's current error.
    onConnectionOK(plugin);
}

// Download now and switching all on.

void AllPluginsController::onDownloadCommunity()
{
    communityController->downloadNow();
}

void AllPluginsController::onDownloadMail()
{
    mailController->downloadNow();
}

void AllPluginsController::onDownloadFeed()
{
    feedController->downloadNow();
}

void AllPluginsController::onDownloadBlog()
{
    blogController->downloadNow();
}

void AllPluginsController::onActivateAllCommunity()
{
    // Switching all on needs the module's list; without it nothing happens.
    if (communityList)
        communityController->activateAll(communityList);
}

void AllPluginsController::onActivateAllMail()
{
    if (mailList)
        mailController->activateAll(mailList);
}

void AllPluginsController::onActivateAllFeed()
{
    if (feedList)
        feedController->activateAll(feedList);
}

void AllPluginsController::onActivateAllBlog()
{
    if (blogList)
        blogController->activateAll(blogList);
}

void AllPluginsController::onDownloadNowStarted(TimeoutPluginController *controller)
{
    // A controller that is not among the four emits nothing.
    const auto found = moduleNames.constFind(controller);
    if (found != moduleNames.constEnd())
        emit downloadNowStarted(found.value());
}

void AllPluginsController::onDownloadNowFinished(TimeoutPluginController *controller)
{
    const auto found = moduleNames.constFind(controller);
    if (found != moduleNames.constEnd())
        emit downloadNowFinished(found.value());
}

// Icon clicks.

void AllPluginsController::iconClicked(TimeoutPluginController *controller, EmbeddedTreeView *list,
                                       const QString &link, Switched switched,
                                       const QString &module)
{
    // Without the list the click is ignored entirely, and onClickedIcon is not called.
    if (!list)
        return;
    // The weak reference yields null for an unknown link or a gone account. The list is filtered
    // by the link either way.
    const QSharedPointer<TimeoutPlugin> account = controller->onClickedIcon(link).toStrongRef();
    controller->filterList(list, link);
    if (!account)
        return;
    // Emits the module's signal through the member pointer, for example communityAccountSwitched.
    // The pointer converts to QSharedPointer<Plugin>.
    emit(this->*switched)(account);
    // accountFiltered is emitted only when the click left the account switched off.
    if (!account->isEnabled())
        emit accountFiltered(module, account->getId());
}

void AllPluginsController::onCommunityIconClicked(QString link)
{
    // Only the community click logs its link.
    LOG_DEBUG() << link;
    iconClicked(communityController, communityList, link,
                &AllPluginsController::communityAccountSwitched, community);
}

void AllPluginsController::onMailIconClicked(QString link)
{
    iconClicked(mailController, mailList, link, &AllPluginsController::mailAccountSwitched, mail);
}

void AllPluginsController::onFeedIconClicked(QString link)
{
    // The feed module is reported as "rss".
    iconClicked(feedController, feedList, link, &AllPluginsController::feedAccountSwitched, rss);
}

void AllPluginsController::onBlogIconClicked(QString link)
{
    iconClicked(blogController, blogList, link, &AllPluginsController::blogAccountSwitched, blog);
}

QString AllPluginsController::getCommunityAccountActiveIcon(QSharedPointer<CommunityPlugin> account)
{
    // Passes the account straight to the module controller.
    return communityController->getActiveIconFile(account);
}

QString AllPluginsController::getMailAccountActiveIcon(QSharedPointer<MailboxPlugin> account)
{
    return mailController->getActiveIconFile(account);
}

QString AllPluginsController::getFeedAccountActiveIcon(QSharedPointer<FeedPlugin> account)
{
    return feedController->getActiveIconFile(account);
}

QString AllPluginsController::getBlogAccountActiveIcon(QSharedPointer<BlogPlugin> account)
{
    return blogController->getActiveIconFile(account);
}

QString AllPluginsController::getCommunityAccountActiveIcon(QString link)
{
    // The link is resolved through the controller's weak reference. A null result stands for an
    // account the module does not know.
    return communityController->getActiveIconFile(
        communityController->getPluginFromLink(link).toStrongRef());
}

QString AllPluginsController::getMailAccountActiveIcon(QString link)
{
    return mailController->getActiveIconFile(mailController->getPluginFromLink(link).toStrongRef());
}

QString AllPluginsController::getFeedAccountActiveIcon(QString address)
{
    // Feed and blog accounts are found by address through the controller's own singleton. The
    // result is then passed to the same icon lookup.
    return feedController->getActiveIconFile(
        FeedPluginsController::getInstance()->getPluginFromAddress(address).toStrongRef());
}

QString AllPluginsController::getBlogAccountActiveIcon(QString address)
{
    return blogController->getActiveIconFile(
        BlogPluginsController::getInstance()->getPluginFromAddress(address).toStrongRef());
}
