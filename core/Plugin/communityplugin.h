#ifndef HOLLET_COMMUNITYPLUGIN_H
#define HOLLET_COMMUNITYPLUGIN_H

// The base of the plugins of community portals: the account id made of portal and login,
// the community events a check finds, the authorisation window and the account's mood.

#include "Plugin/timeoutplugin.h"

#include <QDateTime>
#include <QTime>
#include <QUrl>

namespace CommunityEvent {
class Event;
}

class CommunityPlugin : public TimeoutPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    CommunityPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~CommunityPlugin() override;

    // The portal name, "::" and the login.
    QString getId() const override;
    void connectToEventProxy(QPointer<IEventProxy> proxy) override;

    virtual QString getLogin() const = 0;
    // From the plugin's CommunityPluginInfo; empty without one.
    virtual QString getPortalName() const;
    virtual QString getDisplayName() const = 0;
    virtual QString getAuthorizationJSLogin();
    virtual QUrl getAuthenticateTokenUrl();
    // Has the task run once, soon, on the scheduler.
    virtual void enqueueSetMoodTask(QWeakPointer<CheckTask> task);

    QSharedPointer<CommunityPlugin> toSharedPointer();

    // The main program's object with a slot showAuthorizationWindow(QSharedPointer<CommunityPlugin>).
    static QPointer<QObject> getAuthorizationWindowFactory();
    static void setAuthorizationWindowFactory(QObject *factory);

    // Moves a time of exactly midnight (hour and minute 0) on by 100 ms.
    static void fixZeroTime(QDateTime &dateTime);
    static void fixZeroTime(QTime &time, const QString &text);

public slots:
    virtual void getMood();
    virtual void setMood(QString mood);

protected slots:
    void showAuthorizationWindow();
    void onAuthorizationPageLoaded(QUrl loadedPage);
    void onAuthorizationWindowClose();

signals:
    void retrievedEvent(QSharedPointer<CommunityEvent::Event> event,
                        QSharedPointer<CommunityPlugin> plugin);
    void showAuthorizationWindow(QSharedPointer<CommunityPlugin> self);
    void afterAuthorization(bool authorized, int delay);
    void authorizationPin();
    void moodRetrieved(QString mood);

private:
    static QPointer<QObject> authorizationWindowFactory;
    bool authorizationWindowConnected = false;
};

#endif
