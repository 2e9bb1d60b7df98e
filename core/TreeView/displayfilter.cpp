/*
 * Keeps the chat filter's network icon bar on a web page in step with the instant-messaging
 * accounts. Each account gets a place from 1 to 49, kept in a map from account id to place. Each
 * place is drawn by JavaScript sent to the view's current frame, which fills the image
 * "account_chat_<n>_filter", its overlay and the link "account_chat_<n>_href". The page's filter
 * object has to be created first (initNetworkIcons with a view), and then initNetworkIcons()
 * places the accounts in icon order. After that, the event hub's account-added and account-deleted
 * signals keep the map current, while setNetworkStatus redraws presence and errors once per reset.
 */
#include "displayfilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVector>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <algorithm>

#include <basesettings.h>
#include <baseutils.h>

#include "AccountState/accountstate.h"
#include "AccountState/accountstatecontroller.h"
#include "ContactList/imcontactitem.h"
#include "Plugin/accountsloader.h"
#include "Plugin/pluginerror.h"
#include "Plugin/protocolplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"

// Made by getInstance and freed by deleteInstance; it is null outside that span.
DisplayFilter *DisplayFilter::instance = nullptr;

namespace {

// Places run from 1 to 49; 0 is kept free to mean that no place is left.
constexpr int placeCount = 49;

QString baseIdOf(int place)
{
    // The element id prefix of a place; for example, 7 gives "account_chat_7". The script
    // functions read the number back from its third "_" part.
    return QStringLiteral("account_chat_%1").arg(place);
}

QString linkIdOf(int place)
{
    return QStringLiteral("account_chat_%1_href").arg(place);
}

bool isNumber(const QString &text)
{
    // The whole text must match, so an empty text, "-1" or "1.5" is not taken as a number.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

bool isWord(const QString &text)
{
    // Letters and digits only, because the matched text is put unquoted into a JavaScript name.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]+$"));
    return word.match(text).hasMatch();
}

QString encoded(const QString &text)
{
    // Percent-encoded, so that the page gets back the exact text through decodeURIComponent inside
    // single quotes.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString js(const QString &text)
{
    // Its result stands as a complete literal in the scripts below, with no quotes added around
    // it.
    return BaseUtils::escapeJsString(text);
}

QString stateSuffix(Protocol::State state)
{
    // The switch runs on an int, so any state not listed falls to the offline image; both away
    // states share the busy image.
    switch (static_cast<int>(state)) {
    case Protocol::StateAvailable:
        return QStringLiteral("_online");
    case Protocol::StateInvisible:
        return QStringLiteral("_invisible");
    case Protocol::StateAway:
    case Protocol::StateExtendedAway:
        return QStringLiteral("_busy");
    default:
        return QStringLiteral("_offline");
    }
}

// A protocol name is a file name part; one that could leave the icon folder is not used.
bool isSafeProtocol(const QString &protocol)
{
    // For example, "../x" or "a/b" is refused, and the caller then uses the default image.
    return !protocol.contains(QLatin1Char('/')) && !protocol.contains(QLatin1Char('\\'))
        && !protocol.contains(QLatin1String(".."));
}

// The account's presence; offline for an account the presence controller does not hold.
Protocol::State presenceOf(const QString &id)
{
    // Membership is checked first, so getCurrentState is only asked about accounts the controller
    // holds.
    AccountStateController *controller = AccountStateController::getInstance();
    const QList<AccountState *> accounts = controller->getAccounts();
    const bool held = std::any_of(accounts.cbegin(), accounts.cend(),
                                  [&id](const AccountState *account) { return account->id == id; });
    return held ? controller->getCurrentState(id).state : Protocol::StateOffline;
}

} // namespace

DisplayFilter *DisplayFilter::getInstance()
{
    // deleteInstance resets the pointer, so a call made after it builds a new filter.
    if (!instance) {
        instance = new DisplayFilter;
        qAddPostRoutine(&DisplayFilter::deleteInstance);
    }
    return instance;
}

void DisplayFilter::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

DisplayFilter::DisplayFilter()
{
    EventProxy *hub = EventProxyFactory::getInstance();
    // The icons follow account changes without any caller driving them, but those slots do nothing
    // until a view is set.
    connect(hub, &EventProxy::accountImDeleted, this, &DisplayFilter::deleteNetworkIcon);
    connect(hub, &EventProxy::accountImAdded, this, &DisplayFilter::addNetworkIcon);
}

DisplayFilter::~DisplayFilter() = default;

void DisplayFilter::send(QWebView *view, const QString &script)
{
    // A view that is gone (or was never given) takes no script.
    if (!view)
        return;
    // Every script goes to the current frame, not the main frame.
    view->page()->currentFrame()->evaluateJavaScript(script);
}

void DisplayFilter::setWebView(QWebView *view)
{
    // Held through a QPointer, so a destroyed view reads as null and send drops its scripts.
    webView = view;
}

void DisplayFilter::initNetworkIcons(QWebView *view)
{
    // Once the flag is set, both overloads do nothing. This overload does not set the flag itself,
    // so it runs again on each call until initNetworkIcons() has run.
    if (inited)
        return;
    webView = view;
    send(view, QStringLiteral("var chatFilter = new filter('chat');"));
}

void DisplayFilter::initNetworkIcons()
{
    if (inited)
        return;
    // Set up front, so a second call does nothing even when some accounts could not be placed.
    inited = true;
    const QSharedPtrList<ProtocolPlugin> accounts =
        AccountsLoader::getInstance()->getProtocolAccounts(false);
    QList<QPair<int, QSharedPointer<ProtocolPlugin>>> ordered;
    for (const QSharedPointer<ProtocolPlugin> &account : accounts) {
        bool isInt = false;
        // An account without a numeric "iconPosition" sorts with 1000, after every smaller value.
        int order = account->property(QStringLiteral("iconPosition")).toInt(&isInt);
        if (!isInt)
            order = 1000;
        // upper_bound puts each account after those with an equal order, so ties keep the loader's
        // order. For example, orders 2, 1000, 2 end up as 2, 2, 1000, with the two 2s in their
        // first order.
        const auto before = std::upper_bound(
            ordered.begin(), ordered.end(), order,
            [](int value, const QPair<int, QSharedPointer<ProtocolPlugin>> &entry) {
                return value < entry.first;
            });
        ordered.insert(before, qMakePair(order, account));
    }
    // Added in this order, so starting from an empty map the first account takes place 1, the next
    // place 2, and so on.
    for (const auto &entry : qAsConst(ordered))
        addNetworkIcon(entry.second);
}

void DisplayFilter::unsetInited()
{
    inited = false;
    // Only the map and the flag change; networkSet stays as it was, so refreshNetworkIcons still
    // does nothing until resetNetworkSet().
    iconPositions.clear();
}

void DisplayFilter::refreshNetworkIcons()
{
    // Passes this filter's own map; nothing is drawn while networkSet is true.
    setNetworkStatus(webView, iconPositions);
}

bool DisplayFilter::isNetworkSet() const
{
    return networkSet;
}

void DisplayFilter::resetNetworkSet()
{
    networkSet = false;
}

int DisplayFilter::getEmptyIconPosition(QMap<QString, int> &positions)
{
    // Index 0 stays unused so that a place indexes the vector directly, and values outside 1 to 49
    // are ignored. For example, the values {1, 2, 4} give 3.
    QVector<bool> taken(placeCount + 1, false);
    for (const int place : qAsConst(positions)) {
        if (place >= 1 && place <= placeCount)
            taken[place] = true;
    }
    for (int place = 1; place <= placeCount; ++place) {
        if (!taken.at(place))
            return place;
    }
    return 0;
}

QString DisplayFilter::getIconPosByPlugin(QSharedPointer<ProtocolPlugin> plugin)
{
    if (!plugin)
        return QString();
    const auto found = iconPositions.constFind(plugin->getId());
    return found == iconPositions.constEnd() ? QString() : baseIdOf(found.value());
}

QSharedPointer<ProtocolPlugin> DisplayFilter::getPluginByIconPos(int position)
{
    // A linear scan. addNetworkIcon only hands out free places, so a place belongs to at most one
    // id. The result is null when no id holds the place or the loader no longer knows that id.
    for (auto entry = iconPositions.cbegin(); entry != iconPositions.cend(); ++entry) {
        if (entry.value() == position)
            return AccountsLoader::getInstance()->getProtocolAccountById(entry.key());
    }
    return QSharedPointer<ProtocolPlugin>();
}

void DisplayFilter::addNetworkIcon(QSharedPointer<ProtocolPlugin> plugin)
{
    // Nothing is placed until there is a view and a plugin.
    if (!webView || !plugin)
        return;
    const QString id = plugin->getId();
    // An account that already has a place keeps it, so a repeated signal changes nothing.
    if (iconPositions.contains(id))
        return;
    const int place = getEmptyIconPosition(iconPositions);
    // When all 49 places are taken, the account gets no icon and is not remembered.
    if (place == 0)
        return;
    iconPositions.insert(id, place);

    const QString protocol = plugin->getProtocol();
    // Drawn without an overlay; only setNetworkStatus adds the error overlay.
    setNetworkStatusIcon(webView, getProtocolIcon(protocol, presenceOf(id)), baseIdOf(place),
                         plugin->getDisplayName(), QString());

    // Only the login part before the first "/" goes into the link. For example, "user/res" in
    // place 3 gives "changeimstatus/account_chat_3_href/<protocol>/user".
    const QString login = plugin->getLogin().section(QLatin1Char('/'), 0, 0);
    const QString linkId = linkIdOf(place);
    setIconUrl(webView, linkId,
               QStringLiteral("changeimstatus/") + linkId + QLatin1Char('/') + protocol
                   + QLatin1Char('/') + login);
}

void DisplayFilter::deleteNetworkIcon(QSharedPointer<ProtocolPlugin> plugin)
{
    if (!webView || !plugin)
        return;
    const QString id = plugin->getId();
    const auto found = iconPositions.constFind(id);
    if (found == iconPositions.constEnd())
        return;
    const int place = found.value();
    // An empty icon path makes the script remove the filter item and hide the image before the
    // place is freed.
    setNetworkStatusIcon(webView, QString(), baseIdOf(place), QString(), QString());
    setIconUrl(webView, linkIdOf(place), QString());
    // Removing the entry frees the place for the next account that is added.
    iconPositions.remove(id);
}

void DisplayFilter::setNetworkStatusIcon(QWebView *view, QString iconPath, QString baseId,
                                         QString title, QString overlayPath)
{
    const QString script = networkStatusIconScript(iconPath, baseId, title, overlayPath);
    if (!script.isEmpty())
        send(view, script);
}

QString DisplayFilter::networkStatusIconScript(QString iconPath, const QString &baseId,
                                               const QString &title, const QString &overlayPath)
{
    // For example, "account_chat_12" splits into "account", "chat" and "12", so the item is "12".
    const QStringList parts = baseId.split(QLatin1Char('_'));
    if (parts.size() < 3 || !isNumber(parts.at(2)))
        return QString();
    const QString item = parts.at(2);
    // Separators are made uniform, so a Windows path and one with doubled slashes reach the page
    // in the same form.
    iconPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    iconPath.replace(QLatin1String("//"), QLatin1String("/"));
    const QString icon = js(baseId + QStringLiteral("_filter"));
    const QString overlay = js(baseId + QStringLiteral("_filter_overlay"));

    if (iconPath.isEmpty()) {
        // The item goes into the script unquoted; the number check above keeps it a plain number.
        return QStringLiteral("chatFilter.remove(%1);"
                              "document.getElementById(%2).style.display='none';"
                              "document.getElementById(%2).src=''")
            .arg(item, icon);
    }
    const QString encodedTitle = encoded(title);
    // The icon path and the title are percent-encoded inside single-quoted decodeURIComponent
    // calls, while the element ids use the escaped literals.
    QString script = QStringLiteral("chatFilter.create(%1);"
                                    "document.getElementById(%2).style.display='block';"
                                    "document.getElementById(%2).src=decodeURIComponent('%3');"
                                    "document.getElementById(%2).title=decodeURIComponent('%4');")
                         .arg(item, icon, encoded(iconPath), encodedTitle);
    // With no overlay, the overlay image is hidden, so an error mark left from an earlier draw
    // goes away.
    if (overlayPath.isEmpty()) {
        script += QStringLiteral("document.getElementById(%1).style.display='none';").arg(overlay);
    } else {
        // The overlay path is sent as an escaped literal, and the overlay carries the same title
        // as the icon.
        script += QStringLiteral("document.getElementById(%1).style.display='block';"
                                 "document.getElementById(%1).src=%2;"
                                 "document.getElementById(%1).title=decodeURIComponent('%3');")
                      .arg(overlay, js(overlayPath), encodedTitle);
    }
    return script;
}

void DisplayFilter::setIconUrl(QWebView *view, QString linkId, QString target)
{
    const QStringList parts = linkId.split(QLatin1Char('_'));
    // For example, "account_chat_4_href" gives the module "chat" and the item "4", so the script
    // calls chatFilter.setItem.
    if (parts.size() < 3 || !isWord(parts.at(1)) || !isNumber(parts.at(2)))
        return;
    // An empty target is still sent; deleteNetworkIcon relies on this to clear the link.
    send(view, QStringLiteral("%1Filter.setItem(%2, %3);")
                   .arg(parts.at(1), js(parts.at(2)), js(target)));
}

void DisplayFilter::displayStatusMenu(QWebView *view, QString text)
{
    send(view, QStringLiteral("showStatusMenu('menu-status', %1)").arg(js(text)));
}

void DisplayFilter::installNetworkMenu(QWebView *view, QString first, QString second,
                                       QString third)
{
    send(view, QStringLiteral("showStatusMenu (%1, %2, %3)").arg(js(first), js(second), js(third)));
}

void DisplayFilter::switchStatusUrl(QWebView *view, QString elementId, QString address)
{
    send(view, QStringLiteral("document.getElementById(%1).href=%2").arg(js(elementId), js(address)));
}

QString DisplayFilter::getProtocolIcon(QString protocol, Protocol::State state)
{
    const QString suffix = stateSuffix(state);
    // A skin path written with backslashes names the same folder.
    const QString skin = SkinXMLParser::getInstance()->getPath().replace(QLatin1Char('\\'),
                                                                        QLatin1Char('/'));
    QString result;
    // An unsafe protocol skips both lookups and ends at the default image.
    if (isSafeProtocol(protocol)) {
        const QString fileName = QStringLiteral("chat_%1%2.png").arg(protocol, suffix);
        // For example, protocol "xmpp" in an away state looks for "chat_xmpp_busy.png" in
        // "<skin>/css/img/protocols/xmpp".
        const QDir skinPlace(skin + QStringLiteral("/css/img/protocols/") + protocol);
        // Without an open profile there is no profile copy to look in.
        const QString profile = BaseSettings::dir();
        // The same folder, made relative to the data directory and rebased under the profile's
        // "data" folder; remove() drops every place where the data directory's text appears in the
        // path.
        const QDir profileCopy(profile + QStringLiteral("/data/")
                               + skinPlace.absolutePath().remove(BaseUtils::getDataDir()));
        if (skinPlace.exists(fileName))
            result = skinPlace.absoluteFilePath(fileName);
        else if (!profile.isEmpty() && profileCopy.exists(fileName))
            result = profileCopy.absoluteFilePath(fileName);
    }
    if (result.isEmpty()) {
        // The fallback keeps the state suffix, for example "chat_default_offline.png", and it is
        // returned whether or not that file exists.
        result = QDir(skin + QStringLiteral("/css/img/protocols/default"))
                     .absoluteFilePath(QStringLiteral("chat_default%1.png").arg(suffix));
    }
    return result.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString DisplayFilter::getOverlayIcon(QString key)
{
    return SkinXMLParser::getInstance()->getOverlayIcons()->value(key);
}

void DisplayFilter::setNetworkStatus(QWebView *view, Protocol::State state, QString accountId,
                                     QString elementId)
{
    // Ids have the form "<protocol>://<rest>", and the part before "://" picks the icon. An id
    // without "://" is taken whole as the protocol.
    const QStringList parts = accountId.split(QStringLiteral("://"));
    const QString icon = getProtocolIcon(parts.first(), state);
    QString cutId = accountId;
    if (parts.size() == 2 && parts.at(1).contains(QLatin1Char('/')))
        cutId = accountId.left(parts.at(0).size() + 3 + parts.at(1).lastIndexOf(QLatin1Char('/')));

    AccountsLoader *loader = AccountsLoader::getInstance();
    QSharedPointer<ProtocolPlugin> account = loader->getProtocolAccountById(accountId);
    // The full id is tried first, and the cut id only when it differs.
    if (!account && cutId != accountId)
        account = loader->getProtocolAccountById(cutId);

    QString title = account ? account->getDisplayName() : cutId;
    QString overlay;
    if (account) {
        // An account with an error gets the skin's "error" overlay, and its message follows the
        // display name after a space.
        if (const QSharedPointer<PluginError> error = account->getError()) {
            overlay = getOverlayIcon(QStringLiteral("error"));
            title += QLatin1Char(' ') + error->getMessage();
        }
    }
    setNetworkStatusIcon(view, icon, elementId, title, overlay);
}

void DisplayFilter::setNetworkStatus(QWebView *view, QMap<QString, int> &positions)
{
    // One draw per reset: later calls return until resetNetworkSet(), even with another view or
    // another map.
    if (networkSet)
        return;
    networkSet = true;
    const QSharedPtrList<ProtocolPlugin> accounts =
        AccountsLoader::getInstance()->getProtocolAccounts(false);
    for (const QSharedPointer<ProtocolPlugin> &account : accounts) {
        const QString id = account->getId();
        const auto place = positions.constFind(id);
        // Accounts without a place are skipped, and placed ids the loader no longer lists are not
        // redrawn.
        if (place == positions.constEnd())
            continue;
        // An account without its own contact item shows as offline.
        const QSharedPointer<ImContactItem> own = account->getOwnContact();
        const Protocol::State state = own ? own->getState() : Protocol::StateOffline;
        setNetworkStatus(view, state, id, baseIdOf(place.value()));
    }
}
