#ifndef HOLLET_PLUGIN_H
#define HOLLET_PLUGIN_H

// The base of every account object: its host, its plugin's information object, its key in
// the settings, its current error, its own owning pointer and its on/off switch.

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QWeakPointer>

#include <atomic>

class IEventProxy;
class IPluginHelper;
class ISettings;
class PluginError;
class PluginInfo;

class Plugin : public QObject
{
    Q_OBJECT
public:
    // The parent is accepted and not used: an account is never deleted along with another
    // object, only by its owning pointer.
    Plugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~Plugin() override;

    virtual void dispose() = 0;
    virtual void connectToEventProxy(QPointer<IEventProxy> proxy) = 0;
    virtual void disconnectFromEventProxy(QPointer<IEventProxy> proxy) = 0;
    virtual QSharedPointer<PluginError> getError() const;
    virtual QString getId() const = 0;
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void registerAccount(const QString &login, const QString &password, void *first,
                                 void *second);
    virtual void setSettingsRoot(const QString &root);

    // The account's properties: the children of its settings entry. The global ones are
    // read by dotted key from the top of the settings.
    virtual void clearProperties();
    virtual bool hasProperty(const QString &name) const;
    virtual void setProperty(const QString &name, const QVariant &value, bool encrypted);
    virtual bool removeProperty(const QString &name);
    virtual QVariant property(const QString &name) const;
    virtual bool hasGlobalProperty(const QString &key) const;
    virtual QVariant globalProperty(const QString &key) const;
    // Counts the writes of the account's properties made through this object and the moves of
    // its settings root, each once it is done: a reader that sees the same count again may
    // keep what it derived from them (the id), from any thread.
    quint64 propertiesRevision() const;
    // Counts a change of the account's properties made around this object, such as the
    // removal of its whole settings entry; called once the change is done.
    void propertiesChangedElsewhere();

    void setInfo(PluginInfo *info);
    PluginInfo *getInfo() const;
    // The plugin's name as its information object gives it; null once that is gone.
    QString getName() const;
    QString getSettingsRoot() const;
    QPointer<IPluginHelper> getHelper() const;

    void switchActivation();
    // Queues one more init(), run later in the thread the plugin then belongs to.
    void initLater();
    bool hasError() const;

    // The one owner of this account: made on the first call with deleteLater() as deleter,
    // shared by every later call. Null once the owner has gone.
    QSharedPointer<Plugin> toSharedPointer();
    QWeakPointer<Plugin> toWeakPointer() const;

public slots:
    virtual void validateConnection();
    // Prepares the account; the loader calls it once after loading, initLater() again.
    virtual void init() = 0;

protected slots:
    void clearError();
    // Takes ownership of a newly made error; null clears the error.
    void setError(PluginError *error);

signals:
    void connectionError(QSharedPointer<Plugin> plugin, QSharedPointer<PluginError> error);
    void connectionOK(QSharedPointer<Plugin> plugin);
    void initLaterSignal();

private:
    ISettings *accountSettings() const;
    ISettings *globalSettings() const;

    QSharedPointer<PluginError> error;
    mutable QMutex errorMutex;
    QWeakPointer<Plugin> self;
    bool ownerMade = false;
    // Guarded: a retired plugin's information object goes while accounts may still be held.
    QPointer<PluginInfo> info;
    QPointer<IPluginHelper> helper;
    QString settingsRoot;
    std::atomic<bool> enabled{true};
    std::atomic<quint64> revision{0};
};

#define HOLLET_PLUGIN_IID "pl.velmora.Tarnis.Plugin/1.0"
Q_DECLARE_INTERFACE(Plugin, HOLLET_PLUGIN_IID)

#endif
