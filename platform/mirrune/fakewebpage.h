#ifndef MIRRUNE_FAKEWEBPAGE_H
#define MIRRUNE_FAKEWEBPAGE_H

// A client's handle on the shared off-screen page of a named page server. Usable from any
// thread: every request is a queued message to the server and every answer a signal. A
// destroyed handle gives up its lock and its place in the queue.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "pageserver.h"

class FakeWebPage : public QObject
{
    Q_OBJECT
public:
    explicit FakeWebPage(const QString &serverName, QObject *parent = nullptr);
    ~FakeWebPage() override;

    QString getServerName() const;
    quint64 getClientId() const;
    bool isServerConnected() const;
    bool hasLock() const;

    // resetPage: the page is blanked each time this client is granted the lock. Answered by
    // connected(), or by disconnected() when no server of the name runs.
    void connectToServer(bool resetPage);
    // Answered by locked() once the lock is granted; clients are served in the order asked.
    void requestLock();
    // Answered by unlocked() whether the lock was held, awaited or not yet asked for.
    void requestUnlock();
    void disconnectFromServer();

    // Page work; the server accepts it from the lock holder only.
    void enableImages(bool enable);
    void load(const QUrl &url);
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    // Answered by javaScriptResult().
    void evaluateJavaScript(const QString &script);
    // Answered by mapReady(): the plain texts of the elements each CSS selector finds.
    void requestMap(const QStringList &selectors);

    // The built-in browser. There is none here: each call is announced by its signal, with
    // its arguments as given, for the host to open the address its own way.
    virtual void openUri(const QString &browser, const QString &accountKey,
                         const QString &address, bool flag);
    virtual void openBrowser(const QString &browser);

signals:
    void connected();
    void disconnected();
    void locked();
    void unlocked();
    void pageLoaded(QUrl url);
    void loadProgress(int percent);
    void javaScriptResult(QVariant value);
    void mapReady(PageMap map);
    void uriOpenRequested(QString browser, QString accountKey, QString address, bool flag);
    void browserOpenRequested(QString browser);

private slots:
    void onServerConnected(quint64 client);
    void onServerDisconnected(quint64 client);
    void onServerLocked(quint64 client);
    void onServerUnlocked(quint64 client);
    void onServerPageLoaded(quint64 client, QUrl url);
    void onServerLoadProgress(quint64 client, int percent);
    void onServerJavaScriptResult(quint64 client, QVariant value);
    void onServerMapReady(quint64 client, PageMap map);

private:
    bool send(std::function<void(PageServer *)> message);

    const QString serverName;
    const quint64 clientId;
    bool attached = false;
    bool serverConnected = false;
    bool lockHeld = false;
};

#endif
