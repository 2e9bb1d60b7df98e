/*
 * Keeps a module's accounts as weak pointers and maps each live account's address to its icon file
 * pair and to its place on the filter bar, while the page is drawn by JavaScript run in the web
 * view. Listing functions append accounts, setIconsFiles and addIcon fill the two maps, and
 * initIcons or unsetOldIcons then call the subclass's setIconOnPage and setUrlOnPage, which reach
 * the page through drawIcon, drawLink and the script methods. downloadNow hands every switched-on
 * account to a scheduler and records it in downloadingPlugins. Each final checkEnded report takes
 * one out, and the removal that empties the set emits downloadNowFinished. Because the maps are
 * keyed by raw address, onDeletePlugin drops the account's entries from each of them.
 */
#include "timeoutplugincontroller.h"

#include <QByteArray>
#include <QDir>
#include <QMetaType>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <baseutils.h>
#include <logline.h>

#include "Plugin/pluginerror.h"
#include "Plugin/timeoutplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messagegroup.h"
#include "workerthread.h"

namespace {

// RFC 3986 percent-encoding of the UTF-8 bytes, read back by the page's decodeURIComponent.
QString encoded(const QString &text)
{
    // toPercentEncoding keeps only letters, digits and -._~ and encodes everything else, so a
    // quote or backslash in the text cannot end the script's string literal; "Ala's" becomes
    // "Ala%27s". The result is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// The two middle fields of an element id, kept as text so they go back into scripts unchanged.
struct ElementId
{
    QString module;
    QString place;
};

// "account_<module>_<place>_<kind>": the module and the place as text.
ElementId splitElementId(const QString &elementId)
{
    // value() gives an empty string for a missing piece, so a short id yields empty fields instead
    // of failing; "account_mail_3_filter" gives module "mail" and place "3".
    const QStringList pieces = elementId.split(QLatin1Char('_'));
    return {pieces.value(1), pieces.value(2)};
}

// The sort key of an account's place: its "iconPosition", 1000 when missing or no number.
int iconOrderKey(const QSharedPointer<TimeoutPlugin> &account)
{
    bool ok = false;
    // A missing property gives an invalid variant, and toInt then clears ok. "3" gives 3 and "abc"
    // gives 1000, so keys above 1000 sort after accounts that have none.
    const int key = account->property(QStringLiteral("iconPosition")).toInt(&ok);
    return ok ? key : 1000;
}

} // namespace

TimeoutPluginController::TimeoutPluginController() = default;

TimeoutPluginController::~TimeoutPluginController() = default;

void TimeoutPluginController::setWebPage(QWebView *view)
{
    webView = view;
}

bool TimeoutPluginController::isActive(QString id)
{
    for (const QWeakPointer<TimeoutPlugin> &entry : qAsConst(accounts)) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (account && account->getId() == id)
            return account->isEnabled();
    }
    return false;
}

void TimeoutPluginController::downloadNow()
{
    // The reports travel queued; their argument type must be known before the first one.
    qRegisterMetaType<QSharedPointer<TimeoutPlugin>>("QSharedPointer<TimeoutPlugin>");
    // Taken before the loop: the start is announced only when this call moves the set from empty
    // to non-empty, so a second call during a run emits nothing more.
    const bool wasIdle = downloadingPlugins.isEmpty();
    QList<QWeakPointer<TimeoutPlugin>> requested;
    // A copy is walked, so the loop is not disturbed if accounts changes meanwhile.
    const QList<QWeakPointer<TimeoutPlugin>> listed = accounts;
    for (const QWeakPointer<TimeoutPlugin> &entry : listed) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (!account || !account->isEnabled())
            continue;
        // Disconnecting first leaves exactly one connection per account, so repeated calls do not
        // deliver each report twice.
        disconnect(account.data(), &TimeoutPlugin::checkEnded, this,
                   &TimeoutPluginController::onCheckEnded);
        connect(account.data(), &TimeoutPlugin::checkEnded, this,
                &TimeoutPluginController::onCheckEnded, Qt::QueuedConnection);
        requested.append(entry);
        downloadingPlugins.insert(account.data());
    }
    // The QPointer turns null when the set scheduler is destroyed, and the process-wide worker is
    // used then.
    IWorkerThread *target = scheduler ? scheduler.data() : WorkerThread::getInstance();
    target->enqueue(requested);
    // With no switched-on account nothing enters the set, so no start is announced and no finish
    // will follow.
    if (wasIdle && !downloadingPlugins.isEmpty())
        emit downloadNowStarted(this);
}

void TimeoutPluginController::removePluginFromDownloadNow(QSharedPointer<TimeoutPlugin> account)
{
    // A call with no run going, or for an account outside the run, changes nothing; only the
    // removal that empties the set emits the finish.
    if (downloadingPlugins.isEmpty())
        return;
    LOG_DEBUG() << "TimeoutPluginController::" << downloadingPlugins.size();
    downloadingPlugins.remove(account.data());
    if (!downloadingPlugins.isEmpty())
        return;
    LOG_DEBUG() << "TimeoutPluginController::Pobrano ostatni plugin";
    emit downloadNowFinished(this);
}

void TimeoutPluginController::onCheckEnded(QSharedPointer<TimeoutPlugin> account, bool postponed)
{
    // A run that gave way is followed by another run of the account, or by word that none
    // will come: that one ends the account's part.
    if (!postponed)
        removePluginFromDownloadNow(account);
}

void TimeoutPluginController::setScheduler(IWorkerThread *target)
{
    scheduler = target;
}

void TimeoutPluginController::insertAccount(QSharedPointer<TimeoutPlugin> account, bool enabled)
{
    // Listing chooses no icon files and no place; preInit and initIcons do that later for every
    // listed account.
    if (!account || isListed(account.data()))
        return;
    account->setEnabled(enabled);
    accounts.append(account.toWeakRef());
}

QList<QWeakPointer<TimeoutPlugin>> TimeoutPluginController::getActiveAccounts()
{
    QList<QWeakPointer<TimeoutPlugin>> active;
    for (const QWeakPointer<TimeoutPlugin> &entry : qAsConst(accounts)) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (account && account->isEnabled())
            active.append(entry);
    }
    return active;
}

QString TimeoutPluginController::getIconsPath()
{
    return SkinXMLParser::getInstance()->getPath() + QDir::separator() + iconsDir;
}

void TimeoutPluginController::setIconsFiles(QSharedPointer<TimeoutPlugin> account)
{
    if (!account) {
        LOG_DEBUG() << "plugin NULL";
        return;
    }
    const QString name = account->property(QStringLiteral("filtericons")).toString();
    const IconMap *skinIcons = getIconsFromSkin();
    // An empty "filtericons" skips the lookup, and a name the skin lacks falls back to the
    // subclass defaults. insert replaces an earlier pair, so choosing again after a change works.
    const auto named = name.isEmpty() ? skinIcons->constEnd() : skinIcons->constFind(name);
    if (named != skinIcons->constEnd()) {
        iconsFiles.insert(account.data(), named.value());
        return;
    }
    const QString active = getDefaultActiveIcon(account);
    const QString inactive = getDefaultInactiveIcon(account);
    iconsFiles.insert(account.data(), qMakePair(active, inactive));
}

QString TimeoutPluginController::getActiveIconFile(QSharedPointer<TimeoutPlugin> account)
{
    // Null until setIconsFiles has run for the account.
    const auto found = iconsFiles.constFind(account.data());
    return found == iconsFiles.constEnd() ? QString() : found->first;
}

QString TimeoutPluginController::getInactiveIconFile(QSharedPointer<TimeoutPlugin> account)
{
    const auto found = iconsFiles.constFind(account.data());
    return found == iconsFiles.constEnd() ? QString() : found->second;
}

QString TimeoutPluginController::getOverlayIcon(QSharedPointer<TimeoutPlugin>, QString key)
{
    return SkinXMLParser::getInstance()->getOverlayIcons()->value(key);
}

void TimeoutPluginController::preInit()
{
    const QList<QWeakPointer<TimeoutPlugin>> listed = accounts;
    for (const QWeakPointer<TimeoutPlugin> &entry : listed)
        setIconsFiles(entry.toStrongRef());
}

void TimeoutPluginController::initIcons()
{
    // Ascending by key; equal keys keep the list's order.
    QList<QPair<int, QSharedPointer<TimeoutPlugin>>> sorted;
    for (const QWeakPointer<TimeoutPlugin> &entry : qAsConst(accounts)) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (account)
            sorted.append(qMakePair(iconOrderKey(account), account));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // addIcon keeps a place already given, so only accounts still unplaced are placed in sorted
    // order. n counts sorted accounts, so only the first maxIcons of them reach setIconOnPage and
    // setUrlOnPage.
    int n = 0;
    for (const auto &keyed : qAsConst(sorted)) {
        addIcon(keyed.second);
        if (n++ < maxIcons) {
            setIconOnPage(keyed.second);
            setUrlOnPage(keyed.second);
        }
    }
}

void TimeoutPluginController::unsetOldIcons()
{
    const QList<QWeakPointer<TimeoutPlugin>> listed = accounts;
    // n ends at the list's length, dead entries included. After a deletion, places 0,1,2 shrink to
    // 0,1, n is 2, and place 2, which the last account used to hold, is cleared.
    int n = 0;
    for (const QWeakPointer<TimeoutPlugin> &entry : listed) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (n++ < maxIcons && account) {
            setIconOnPage(account);
            setUrlOnPage(account);
        }
    }
    unsetIconPlaceOnPage(n);
}

void TimeoutPluginController::addIcon(QSharedPointer<TimeoutPlugin> account)
{
    if (!account || iconPositions.contains(account.data()))
        return;
    // New places go at the end: with places 0 and 1 taken the next account gets 2, and an account
    // already placed keeps its own.
    iconPositions.insert(account.data(), iconPositions.size());
}

void TimeoutPluginController::removeIcon(QSharedPointer<TimeoutPlugin> account)
{
    if (!account)
        return;
    const auto found = iconPositions.find(account.data());
    if (found == iconPositions.end())
        return;
    const int removed = found.value();
    iconPositions.erase(found);
    // Places above the removed one move down by one, so the places stay 0 to size-1 with no gap;
    // removing 1 from 0,1,2 turns 2 into 1.
    for (int &place : iconPositions) {
        if (place > removed)
            --place;
    }
}

void TimeoutPluginController::filterList(EmbeddedTreeView *list, QSharedPointer<TimeoutPlugin> account)
{
    if (!account || !list)
        return;
    if (account->isEnabled() && isListed(account.data())) {
        filterAddPluginToList(list, account);
        return;
    }
    // An account that is switched off or no longer listed loses its rows and also leaves any
    // running download-now, which may end that run.
    filterDeletePluginFromList(list, account);
    removePluginFromDownloadNow(account);
}

void TimeoutPluginController::filterList(EmbeddedTreeView *list, QString link)
{
    // A link naming no live account does nothing, since filterList ignores a null account.
    filterList(list, getPluginFromLink(link).toStrongRef());
}

void TimeoutPluginController::clearListsAndMaps()
{
    // downloadingPlugins is left as it is, so a running download-now still ends through its
    // reports.
    accounts.clear();
    iconsFiles.clear();
    iconPositions.clear();
}

void TimeoutPluginController::activateAll(EmbeddedTreeView *list)
{
    const QList<QWeakPointer<TimeoutPlugin>> listed = accounts;
    for (const QWeakPointer<TimeoutPlugin> &entry : listed) {
        const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
        if (!account || account->isEnabled())
            continue;
        account->setEnabled(true);
        // value() gives 0 for an account without a place, so such an account passes this check
        // too.
        if (iconPositions.value(account.data(), 0) < maxIcons)
            setIconOnPage(account);
        // Called after the flag is set, so the account's rows are added rather than removed.
        filterList(list, account);
    }
}

int TimeoutPluginController::getAccountsNumber()
{
    return accounts.size();
}

QSharedPointer<TimeoutPlugin> TimeoutPluginController::getAccountOnPosition(int position)
{
    for (auto it = iconPositions.constBegin(); it != iconPositions.constEnd(); ++it) {
        if (it.value() != position)
            continue;
        // Only a live listed account is dereferenced: the map's keys are addresses alone.
        for (const QWeakPointer<TimeoutPlugin> &entry : qAsConst(accounts)) {
            const QSharedPointer<TimeoutPlugin> account = entry.toStrongRef();
            if (account && account.data() == it.key())
                return account->toSharedPointer().staticCast<TimeoutPlugin>();
        }
        // A place held by an address that is no longer a live listed account yields null, as does
        // a place that no account holds.
        return QSharedPointer<TimeoutPlugin>();
    }
    return QSharedPointer<TimeoutPlugin>();
}

bool TimeoutPluginController::containsPlugin(QSharedPointer<Plugin> account)
{
    return account && isListed(account.data());
}

void TimeoutPluginController::onDeletePlugin(QSharedPointer<Plugin> plugin)
{
    if (!plugin)
        return;
    const QSharedPointer<TimeoutPlugin> account = plugin.staticCast<TimeoutPlugin>();
    // Walks backwards so that removeAt does not skip the following entry; every entry for the
    // account goes.
    for (int i = accounts.size() - 1; i >= 0; --i) {
        if (accounts.at(i).toStrongRef() == account)
            accounts.removeAt(i);
    }
    removeIcon(account);
    iconsFiles.remove(account.data());
    removePluginFromDownloadNow(account);
    // The account has left the list and its place first, so this redraw covers only the remaining
    // accounts and clears the place freed at the end.
    unsetOldIcons();
}

void TimeoutPluginController::onChangePlugin(QSharedPointer<Plugin> plugin)
{
    // Only the icon files are chosen again; nothing is redrawn here.
    setIconsFiles(plugin.staticCast<TimeoutPlugin>());
}

void TimeoutPluginController::onAddPlugin(QSharedPointer<Plugin> plugin)
{
    if (!plugin)
        return;
    const QSharedPointer<TimeoutPlugin> account = plugin.staticCast<TimeoutPlugin>();
    if (isListed(account.data()))
        return;
    accounts.append(account.toWeakRef());
    setIconsFiles(account);
    // The new account gets icon files and the next free place, but it is neither drawn nor
    // switched on here.
    addIcon(account);
}

int TimeoutPluginController::placeOf(const QSharedPointer<TimeoutPlugin> &account) const
{
    return iconPositions.value(account.data(), -1);
}

bool TimeoutPluginController::isListed(const Plugin *account) const
{
    for (int i = accounts.size() - 1; i >= 0; --i) {
        const QSharedPointer<TimeoutPlugin> listed = accounts.at(i).toStrongRef();
        // Compared by address through the Plugin base, so a Plugin pointer from the slots matches
        // the listed TimeoutPlugin; dead entries never match.
        if (listed && static_cast<const Plugin *>(listed.data()) == account)
            return true;
    }
    return false;
}

QWeakPointer<TimeoutPlugin> TimeoutPluginController::switchAccount(const QString &link)
{
    const QWeakPointer<TimeoutPlugin> found = getPluginFromLink(link);
    const QSharedPointer<TimeoutPlugin> account = found.toStrongRef();
    if (!account)
        return QWeakPointer<TimeoutPlugin>();
    // The icon is redrawn after the switch, so it shows the new state.
    account->switchActivation();
    setIconOnPage(account);
    return found;
}

void TimeoutPluginController::removeHeaderWithRows(EmbeddedTreeView *list, const QString &login)
{
    const QList<WebTreeItem *> rows = list->getAllItems();
    for (WebTreeItem *row : rows) {
        auto *header = qobject_cast<MessageGroup *>(row);
        if (!header || header->getLogin() != login)
            continue;
        QList<WebTreeItem *> leaving;
        for (WebTreeItem *entry : rows) {
            // Every row whose parents include the header goes with it.
            if (entry->getParents().contains(header))
                leaving.append(entry);
        }
        // The header goes last in the removal batch.
        leaving.append(header);
        list->remove(leaving);
        for (WebTreeItem *gone : qAsConst(leaving))
            gone->deleteLater();
        list->buildTree();
        list->collapsBuildedTree();
        return;
    }
}

QString TimeoutPluginController::dataFile(const QString &path)
{
    return BaseUtils::getDataDir() + path;
}

// Page scripts.

void TimeoutPluginController::evaluate(const QString &script)
{
    // Dereferences webView, so callers check it first.
    webView->page()->mainFrame()->evaluateJavaScript(script);
}

QString TimeoutPluginController::iconElementId(const QString &module, int place)
{
    // splitElementId reads these back: module "mail" and place 3 give "account_mail_3_filter",
    // which gives "mail" and "3".
    return QStringLiteral("account_%1_%2_filter").arg(module).arg(place);
}

QString TimeoutPluginController::linkElementId(const QString &module, int place)
{
    return QStringLiteral("account_%1_%2_href").arg(module).arg(place);
}

int TimeoutPluginController::drawablePlace(const QSharedPointer<TimeoutPlugin> &account) const
{
    if (!account)
        return -1;
    const int place = placeOf(account);
    // An unplaced account gets -1 from placeOf, which also fails the caller's check; with maxIcons
    // at 500, places 0 to 499 pass.
    return place < maxIcons ? place : -1;
}

void TimeoutPluginController::drawIcon(const QString &module,
                                       const QSharedPointer<TimeoutPlugin> &account,
                                       const QString &title)
{
    const int place = drawablePlace(account);
    if (place < 0)
        return;
    const QSharedPointer<PluginError> error = account->getError();
    // The enabled flag picks one of the two files kept by setIconsFiles.
    const QString icon =
        account->isEnabled() ? getActiveIconFile(account) : getInactiveIconFile(account);
    if (!error) {
        setIconOnPageJS(iconElementId(module, place), icon, title, QStringLiteral(""));
        return;
    }
    // With an error, the title gets the message appended ("Inbox" and "Timeout" give "Inbox
    // Timeout") and the skin's "error" overlay is shown.
    setIconOnPageJS(iconElementId(module, place), icon,
                    title + QLatin1Char(' ') + error->getMessage(),
                    getOverlayIcon(account, QStringLiteral("error")));
}

void TimeoutPluginController::drawLink(const QString &module,
                                       const QSharedPointer<TimeoutPlugin> &account,
                                       const QString &link)
{
    const int place = drawablePlace(account);
    if (place >= 0)
        setUrlOnPageJS(linkElementId(module, place), link);
}

void TimeoutPluginController::initFilters(QString module)
{
    if (!webView)
        return;
    // Declares a page global named after the module, so "mail" gives mailFilter, which the other
    // scripts call.
    evaluate(QStringLiteral("var ") + module + QStringLiteral("Filter = new filter('") + module
             + QStringLiteral("');"));
}

void TimeoutPluginController::disposeJSController(QString module)
{
    if (!webView)
        return;
    evaluate(module + QStringLiteral("Filter.dispose();"));
}

void TimeoutPluginController::setIconOnPageJS(QString elementId, QString iconPath, QString title,
                                              QString overlayPath)
{
    if (!webView)
        return;
    const ElementId id = splitElementId(elementId);
    // Backslashes become slashes, then each doubled slash collapses once: "C:\skin\\icon.png"
    // gives "C:/skin//icon.png" and then "C:/skin/icon.png".
    iconPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    iconPath.replace(QStringLiteral("//"), QStringLiteral("/"));
    // Encoded once and reused for the overlay's title.
    const QString encodedTitle = encoded(title);
    // The place goes into create() unquoted, as the number iconElementId wrote, while the path and
    // the title cross as percent-encoded literals that decodeURIComponent turns back.
    evaluate(QStringLiteral("%1Filter.create(%2);"
                            "document.getElementById('%3').style.display='block';"
                            "document.getElementById('%3').src=decodeURIComponent('%4');"
                            "document.getElementById('%3').title=decodeURIComponent('%5');")
                 .arg(id.module, id.place, elementId, encoded(iconPath), encodedTitle));
    // An empty overlay hides the overlay image, so an error that has cleared also loses its mark.
    if (overlayPath.isEmpty()) {
        evaluate(QStringLiteral("document.getElementById('%1_overlay').style.display='none';")
                     .arg(elementId));
        return;
    }
    evaluate(QStringLiteral("document.getElementById('%1_overlay').style.display='block';"
                            "document.getElementById('%1_overlay').src=decodeURIComponent('%2');"
                            "document.getElementById('%1_overlay').title=decodeURIComponent('%3');")
                 .arg(elementId, encoded(overlayPath), encodedTitle));
}

void TimeoutPluginController::setUrlOnPageJS(QString elementId, QString link)
{
    if (!webView)
        return;
    const ElementId id = splitElementId(elementId);
    // The link is outside text: it travels as one complete script literal.
    evaluate(id.module + QStringLiteral("Filter.setItem('%1', %2);")
                             .arg(id.place, BaseUtils::escapeJsString(link)));
}

void TimeoutPluginController::unsetIconPlaceOnPageJS(QString elementId)
{
    if (!webView)
        return;
    const ElementId id = splitElementId(elementId);
    // The place leaves the module's filter first, then the element is hidden and its source
    // emptied.
    evaluate(id.module + QStringLiteral("Filter.remove(") + id.place
             + QStringLiteral(");document.getElementById('%1').style.display='none';"
                              "document.getElementById('%2').src=''")
                   .arg(elementId, elementId));
}
