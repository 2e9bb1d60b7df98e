#ifndef HOLLET_DISPLAYFILTER_H
#define HOLLET_DISPLAYFILTER_H

// The network icon bar of the chat filter: one icon per instant-messaging account in the
// lowest free of 49 places on the page, showing the account's presence and error.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "Protocol/protocolstate.h"

class ProtocolPlugin;
class QWebView;

class DisplayFilter : public QObject
{
    Q_OBJECT
public:
    // The one filter, made on the first call (GUI thread, after the event hub and the
    // presence controller); it goes with the application object.
    static DisplayFilter *getInstance();
    ~DisplayFilter() override;

    void setWebView(QWebView *view);
    // Remembers the view and creates the page's chat filter object, once until unsetInited().
    void initNetworkIcons(QWebView *view);
    // Places the visible accounts, ordered by their "iconPosition", once until unsetInited().
    void initNetworkIcons();
    // Forgets every place so that a new fill starts from place 1; the page keeps its icons.
    void unsetInited();
    void refreshNetworkIcons();
    bool isNetworkSet() const;
    void resetNetworkSet();

    // The lowest place 1 to 49 that no value of positions holds; 0 when all are taken.
    static int getEmptyIconPosition(QMap<QString, int> &positions);
    // "account_chat_" and the account's place; empty for an unplaced account.
    QString getIconPosByPlugin(QSharedPointer<ProtocolPlugin> plugin);
    QSharedPointer<ProtocolPlugin> getPluginByIconPos(int position);

    // Shows the icon of the place that baseId ("account_chat_<n>") names, or removes it when
    // iconPath is empty. Nothing is sent unless <n> is a decimal number.
    void setNetworkStatusIcon(QWebView *view, QString iconPath, QString baseId, QString title,
                              QString overlayPath);
    // The script that setNetworkStatusIcon sends; empty when baseId names no place.
    static QString networkStatusIconScript(QString iconPath, const QString &baseId,
                                           const QString &title, const QString &overlayPath);
    // Sets the link of the place that linkId ("account_<module>_<n>_href") names; nothing is
    // sent unless <module> is letters and digits and <n> a decimal number.
    void setIconUrl(QWebView *view, QString linkId, QString target);
    void displayStatusMenu(QWebView *view, QString text);
    void installNetworkMenu(QWebView *view, QString first, QString second, QString third);
    void switchStatusUrl(QWebView *view, QString elementId, QString address);

    // The image of a protocol's icon in a state: the skin's, else the profile's copy of the
    // skin, else the skin's default image. Always an absolute path with "/" separators.
    QString getProtocolIcon(QString protocol, Protocol::State state);
    // The skin's overlay image under key; empty when the skin has none.
    QString getOverlayIcon(QString key);
    // Shows one account's icon in a state at the place elementId names, with its error.
    void setNetworkStatus(QWebView *view, Protocol::State state, QString accountId,
                          QString elementId);
    // Shows every placed visible account's icon once, until resetNetworkSet().
    void setNetworkStatus(QWebView *view, QMap<QString, int> &positions);

public slots:
    void deleteNetworkIcon(QSharedPointer<ProtocolPlugin> plugin);
    void addNetworkIcon(QSharedPointer<ProtocolPlugin> plugin);

private:
    DisplayFilter();
    Q_DISABLE_COPY(DisplayFilter)

    static void deleteInstance();
    static void send(QWebView *view, const QString &script);

    QMap<QString, int> iconPositions;
    bool networkSet = false;
    QPointer<QWebView> webView;
    bool inited = false;

    static DisplayFilter *instance;
};

#endif
