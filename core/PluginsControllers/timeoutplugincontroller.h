#ifndef HOLLET_TIMEOUTPLUGINCONTROLLER_H
#define HOLLET_TIMEOUTPLUGINCONTROLLER_H

// The base of the module controllers: a module's accounts, their places and icon files on
// the module's filter bar, the bar's page scripts, list filtering by account and download-now.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

class EmbeddedTreeView;
class IWorkerThread;
class Plugin;
class QWebView;
class TimeoutPlugin;

class TimeoutPluginController : public QObject
{
    Q_OBJECT
public:
    using IconPair = QPair<QString, QString>;
    using IconMap = QMap<QString, IconPair>;

    ~TimeoutPluginController() override;

    virtual void setWebPage(QWebView *view);
    // Whether the first live account with this id is switched on.
    virtual bool isActive(QString id);
    // An urgent check of every switched-on account; announces the start of a run.
    virtual void downloadNow();
    // Lists the account with that enabled flag unless it is listed already.
    virtual void insertAccount(QSharedPointer<TimeoutPlugin> account, bool enabled);
    virtual QList<QWeakPointer<TimeoutPlugin>> getActiveAccounts();
    // The module's icon directory in the current skin.
    virtual QString getIconsPath();
    // Chooses the account's active and inactive icon files and keeps them.
    virtual void setIconsFiles(QSharedPointer<TimeoutPlugin> account);
    virtual QString getActiveIconFile(QSharedPointer<TimeoutPlugin> account);
    virtual QString getInactiveIconFile(QSharedPointer<TimeoutPlugin> account);
    // The icon files of every listed account.
    virtual void preInit();
    // Declares the module's filter object on the page.
    virtual void initFilters(QString module);
    // Places the accounts by their "iconPosition" and draws the first maxIcons of them.
    virtual void initIcons();
    // Draws the listed accounts again and clears the place after the last one.
    virtual void unsetOldIcons();
    virtual void addIcon(QSharedPointer<TimeoutPlugin> account);
    virtual void removeIcon(QSharedPointer<TimeoutPlugin> account);
    // The account that a filter link names; null when none.
    virtual QWeakPointer<TimeoutPlugin> getPluginFromLink(QString link) = 0;
    // Brings a listed, switched-on account's entries into the list, or takes them out.
    virtual void filterList(EmbeddedTreeView *list, QSharedPointer<TimeoutPlugin> account);
    virtual void filterList(EmbeddedTreeView *list, QString link);
    virtual void filterAddPluginToList(EmbeddedTreeView *list,
                                       QSharedPointer<TimeoutPlugin> account) = 0;
    virtual void filterDeletePluginFromList(EmbeddedTreeView *list,
                                            QSharedPointer<TimeoutPlugin> account) = 0;
    // Lists the module's accounts of the account registry afresh.
    virtual void reloadAccounts() = 0;
    virtual void clearListsAndMaps();
    virtual QString getDefaultActiveIcon(QSharedPointer<TimeoutPlugin> account) = 0;
    virtual QString getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin> account) = 0;
    // The skin's filter icons of the module, owned by the skin reader.
    virtual IconMap *getIconsFromSkin() = 0;
    virtual void setIconOnPage(QSharedPointer<TimeoutPlugin> account) = 0;
    virtual void setUrlOnPage(QSharedPointer<TimeoutPlugin> account) = 0;
    virtual void setUrlOnPageJS(QString elementId, QString link);
    virtual void unsetIconPlaceOnPage(int position) = 0;
    virtual void unsetIconPlaceOnPageJS(QString elementId);
    // Switches the account that the link names and redraws its icon.
    virtual QWeakPointer<TimeoutPlugin> onClickedIcon(QString link) = 0;
    // Switches every listed account on and brings its entries into the list.
    virtual void activateAll(EmbeddedTreeView *list);
    virtual int getAccountsNumber();
    virtual QSharedPointer<TimeoutPlugin> getAccountOnPosition(int position);
    virtual bool containsPlugin(QSharedPointer<Plugin> account);
    virtual void disposeJSController(QString module);

public slots:
    virtual void onDeletePlugin(QSharedPointer<Plugin> account);
    virtual void onChangePlugin(QSharedPointer<Plugin> account);
    virtual void onAddPlugin(QSharedPointer<Plugin> account);

public:
    // The skin's overlay image under the key; null when the skin has none.
    virtual QString getOverlayIcon(QSharedPointer<TimeoutPlugin> account, QString key);
    // Draws one place's icon with its tooltip, then shows or hides its overlay.
    virtual void setIconOnPageJS(QString elementId, QString iconPath, QString title,
                                 QString overlayPath);

    // The scheduler that download-now hands its accounts to; the process-wide one when none
    // is set.
    void setScheduler(IWorkerThread *scheduler);
    // The account's place on the filter bar; -1 when it has none.
    int placeOf(const QSharedPointer<TimeoutPlugin> &account) const;

signals:
    void downloadNowStarted(TimeoutPluginController *controller);
    void downloadNowFinished(TimeoutPluginController *controller);

private slots:
    void removePluginFromDownloadNow(QSharedPointer<TimeoutPlugin> account);
    // The report of an account's check during a download-now.
    void onCheckEnded(QSharedPointer<TimeoutPlugin> account, bool postponed);

protected:
    TimeoutPluginController();

    // Runs one script in the main frame of the view's page; the result is dropped.
    virtual void evaluate(const QString &script);

    // The page ids of a module's place: "account_<module>_<place>_filter" and "_href".
    static QString iconElementId(const QString &module, int place);
    static QString linkElementId(const QString &module, int place);
    // The place of a listed, live account below maxIcons; -1 when the account must not be
    // drawn or linked.
    int drawablePlace(const QSharedPointer<TimeoutPlugin> &account) const;
    // The icon element's script for the module's account, with the title given.
    void drawIcon(const QString &module, const QSharedPointer<TimeoutPlugin> &account,
                  const QString &title);
    void drawLink(const QString &module, const QSharedPointer<TimeoutPlugin> &account,
                  const QString &link);
    // Lists the registry's accounts in its order.
    template <class T>
    void listAccounts(const QList<QSharedPointer<T>> &registered)
    {
        for (const QSharedPointer<T> &account : registered)
            accounts.append(account.template staticCast<TimeoutPlugin>().toWeakRef());
    }
    // The first live listed account that the predicate accepts.
    template <class T, class Predicate>
    QWeakPointer<TimeoutPlugin> findAccount(Predicate accepts) const
    {
        for (const QWeakPointer<TimeoutPlugin> &entry : accounts) {
            const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
            if (account && accepts(static_cast<T *>(account.data())))
                return entry;
        }
        return QWeakPointer<TimeoutPlugin>();
    }
    // Switches the account that the link names and redraws it; the account found.
    QWeakPointer<TimeoutPlugin> switchAccount(const QString &link);
    // Takes the first header row keyed by the login out of the list with every row under
    // it, releases them and redraws the list; nothing without such a header.
    static void removeHeaderWithRows(EmbeddedTreeView *list, const QString &login);
    // The default icon file: the data directory followed by the path.
    static QString dataFile(const QString &path);

    const int maxIcons = 500;
    QList<QWeakPointer<TimeoutPlugin>> accounts;
    QString iconsDir;
    QMap<TimeoutPlugin *, IconPair> iconsFiles;
    QMap<TimeoutPlugin *, int> iconPositions;
    // Gone once the main program deletes the view: nothing is drawn then.
    QPointer<QWebView> webView;
    QSet<TimeoutPlugin *> downloadingPlugins;

private:
    bool isListed(const Plugin *account) const;

    QPointer<IWorkerThread> scheduler;
};

#endif
