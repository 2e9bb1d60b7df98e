#ifndef HOLLET_ALLPLUGINSCONTROLLER_H
#define HOLLET_ALLPLUGINSCONTROLLER_H

// The one object through which the main program drives the filter bars and lists of the
// community, mail, feed and blog modules, and hears of their accounts being switched and of
// each module's download-now.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "PluginsControllers/controllerholder.h"

class BlogPlugin;
class CommunityPlugin;
class EmbeddedTreeView;
class FeedPlugin;
class MailboxPlugin;
class Plugin;
class PluginError;
class QWebView;
class TimeoutPluginController;

class AllPluginsController : public QObject
{
    Q_OBJECT
public:
    static ControllerHolder<AllPluginsController> instance;

    // Made once the account registry holds the accounts; makes the module controllers.
    static AllPluginsController *getInstance();

    ~AllPluginsController() override;

    // The view whose page shows the filter bars; handed to every module controller.
    void setWebView(QWebView *view);
    void setCommunityList(EmbeddedTreeView *list);
    void setMailList(EmbeddedTreeView *list);
    void setFeedList(EmbeddedTreeView *list);
    void setBlogList(EmbeddedTreeView *list);
    // The icon files of every module's accounts.
    void preInit();
    // While a view is set: the module's filter object, then its icons.
    void initCommunityController();
    void initMailController();
    void initFeedController();
    void initBlogController();
    // The four modules once, until resetInitialized().
    void initAllControllers();
    void resetInitialized();
    // Lists the module's accounts afresh and draws its bar anew.
    void initController(QString module);
    void disposeJSController(QString module);
    bool isCommunityActive(QString id);
    bool isMailActive(QString id);
    bool isFeedActive(QString id);
    bool isBlogActive(QString id);
    // "chat" always; a module while it lists an account; nothing else.
    bool hasAccounts(QString module);

    // The account's active filter icon file, by account or by its key (account id, login or
    // address); empty when the module does not know it.
    QString getCommunityAccountActiveIcon(QSharedPointer<CommunityPlugin> account);
    QString getMailAccountActiveIcon(QSharedPointer<MailboxPlugin> account);
    QString getFeedAccountActiveIcon(QSharedPointer<FeedPlugin> account);
    QString getBlogAccountActiveIcon(QSharedPointer<BlogPlugin> account);
    QString getCommunityAccountActiveIcon(QString link);
    QString getMailAccountActiveIcon(QString link);
    QString getFeedAccountActiveIcon(QString address);
    QString getBlogAccountActiveIcon(QString address);

signals:
    void communityAccountSwitched(QSharedPointer<Plugin> account);
    void mailAccountSwitched(QSharedPointer<Plugin> account);
    void feedAccountSwitched(QSharedPointer<Plugin> account);
    void blogAccountSwitched(QSharedPointer<Plugin> account);
    void downloadNowStarted(QString module);
    void downloadNowFinished(QString module);
    // The click switched the account off and its entries left the module's list.
    void accountFiltered(QString module, QString id);

public slots:
    void onAddCommunityAccount(QSharedPointer<CommunityPlugin> account);
    void onDeleteCommunityAccount(QSharedPointer<CommunityPlugin> account);
    void onChangeCommunityAccount(QSharedPointer<CommunityPlugin> account);
    void onAddMailAccount(QSharedPointer<MailboxPlugin> account);
    void onDeleteMailAccount(QSharedPointer<MailboxPlugin> account);
    void onChangeMailAccount(QSharedPointer<MailboxPlugin> account);
    void onAddFeedAccount(QSharedPointer<FeedPlugin> account);
    void onDeleteFeedAccount(QSharedPointer<FeedPlugin> account);
    void onChangeFeedAccount(QSharedPointer<FeedPlugin> account);
    void onDownloadCommunity();
    void onDownloadMail();
    void onDownloadFeed();
    void onDownloadBlog();
    // Community and mail take the link without its "community/filter/" or "mail/filter/";
    // feed and blog take it whole.
    void onCommunityIconClicked(QString link);
    void onMailIconClicked(QString link);
    void onFeedIconClicked(QString link);
    void onActivateAllCommunity();
    void onActivateAllMail();
    void onActivateAllFeed();
    void onCommunityActivationChanged(QSharedPointer<CommunityPlugin> account);
    void onMailActivationChanged(QSharedPointer<MailboxPlugin> account);
    void onFeedActivationChanged(QSharedPointer<FeedPlugin> account);
    void onAddBlogAccount(QSharedPointer<BlogPlugin> account);
    void onDeleteBlogAccount(QSharedPointer<BlogPlugin> account);
    void onChangeBlogAccount(QSharedPointer<BlogPlugin> account);
    void onActivateAllBlog();
    void onBlogActivationChanged(QSharedPointer<BlogPlugin> account);
    void onBlogIconClicked(QString link);
    void onDownloadNowStarted(TimeoutPluginController *controller);
    void onDownloadNowFinished(TimeoutPluginController *controller);
    // Redraw the account's icon with its current error, on the module that lists it.
    void onConnectionOK(QSharedPointer<Plugin> plugin);
    void onConnectionError(QSharedPointer<Plugin> plugin, QSharedPointer<PluginError>);

private:
    AllPluginsController();

    using Switched = void (AllPluginsController::*)(QSharedPointer<Plugin>);

    void added(TimeoutPluginController *controller, const QSharedPointer<Plugin> &account);
    void changed(TimeoutPluginController *controller, const QSharedPointer<Plugin> &account);
    void deleted(TimeoutPluginController *controller, EmbeddedTreeView *list,
                 const QSharedPointer<Plugin> &account);
    void activationChanged(TimeoutPluginController *controller, EmbeddedTreeView *list,
                           const QSharedPointer<Plugin> &account);
    void iconClicked(TimeoutPluginController *controller, EmbeddedTreeView *list,
                     const QString &link, Switched switched, const QString &module);
    void initModule(TimeoutPluginController *controller);
    TimeoutPluginController *controllerOf(const QString &module) const;

    bool initialized = false;
    // The main program may delete the view or a list without unsetting it: a gone one is
    // left alone.
    QPointer<QWebView> webView;
    QPointer<EmbeddedTreeView> communityList;
    QPointer<EmbeddedTreeView> mailList;
    QPointer<EmbeddedTreeView> feedList;
    QPointer<EmbeddedTreeView> blogList;
    TimeoutPluginController *const communityController;
    TimeoutPluginController *const mailController;
    TimeoutPluginController *const feedController;
    TimeoutPluginController *const blogController;
    QMap<TimeoutPluginController *, QString> moduleNames;
};

#endif
