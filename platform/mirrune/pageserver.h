#ifndef MIRRUNE_PAGESERVER_H
#define MIRRUNE_PAGESERVER_H

// The named server of one shared page: keeps its clients, grants the page's lock to one
// client at a time in the order asked, and answers each client by its id.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

using PageMap = QHash<QString, QStringList>;

class PageServer : public QObject
{
    Q_OBJECT
public:
    // Registers the server under its name; the name stays taken until it is destroyed.
    explicit PageServer(const QString &name, QObject *parent = nullptr);
    ~PageServer() override;

    QString getName() const;
    // The client that holds the lock, 0 when the page is free.
    quint64 getLockHolder() const;
    QList<quint64> getWaitingClients() const;
    bool isConnected(quint64 client) const;

    // Runs the message on the server of that name, at once when the server lives in the
    // calling thread, otherwise queued into its thread. False when no such server exists.
    static bool dispatch(const QString &name, std::function<void(PageServer *)> message);
    // Connects a client object to the answers of the server of that name.
    static bool attach(const QString &name, QObject *client);

    // The protocol, as the clients' messages reach it.
    virtual void clientConnect(quint64 client, bool resetPage);
    virtual void clientRequestLock(quint64 client);
    virtual void clientRequestUnlock(quint64 client);
    // Disconnects and gone clients lose their lock and their place in the queue.
    virtual void clientDisconnect(quint64 client);
    void clientGone(quint64 client);

    // Page work, accepted from the lock holder only.
    void clientEnableImages(quint64 client, bool enable);
    void clientLoad(quint64 client, const QUrl &url);
    void clientSetHtml(quint64 client, const QString &html, const QUrl &baseUrl);
    void clientEvaluateJavaScript(quint64 client, const QString &script);
    void clientRequestMap(quint64 client, const QStringList &selectors);

signals:
    void connected(quint64 client);
    void disconnected(quint64 client);
    void locked(quint64 client);
    void unlocked(quint64 client);
    void pageLoaded(quint64 client, QUrl url);
    void loadProgress(quint64 client, int percent);
    void javaScriptResult(quint64 client, QVariant value);
    void mapReady(quint64 client, PageMap map);

protected:
    // Hands the lock to the next waiting client, if the page is free.
    void grantNext();
    void releaseLock(quint64 client);

    // What the page does; a server without a page does nothing.
    virtual void preparePage(bool reset);
    virtual void releasePage();
    virtual void setImagesEnabled(bool enable);
    virtual void load(const QUrl &url);
    virtual void setHtml(const QString &html, const QUrl &baseUrl);
    virtual QVariant evaluateJavaScript(const QString &script);
    virtual PageMap collectMap(const QStringList &selectors);

private:
    bool acceptsPageWork(quint64 client, const char *what) const;

    QString name;
    QHash<quint64, bool> clients; // connected clients and their page-reset flag
    QList<quint64> waiting;
    quint64 holder = 0;
};

Q_DECLARE_METATYPE(PageMap)

#endif
