#ifndef HOLLET_BASEFEEDPLUGIN_H
#define HOLLET_BASEFEEDPLUGIN_H

// The base of feed and blog accounts: checked periodically, found by their address.

#include "Plugin/timeoutplugin.h"

class BaseFeedPlugin : public TimeoutPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    BaseFeedPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~BaseFeedPlugin() override;

    // Each plugin connects its own event signals, and calls the TimeoutPlugin versions for
    // the check bookkeeping.
    void connectToEventProxy(QPointer<IEventProxy> proxy) override = 0;
    void disconnectFromEventProxy(QPointer<IEventProxy> proxy) override = 0;

    virtual QString getUrl() const = 0;
    virtual QString getDisplayName() const = 0;
};

#endif
