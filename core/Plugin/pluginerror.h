#ifndef HOLLET_PLUGINERROR_H
#define HOLLET_PLUGINERROR_H

// The current error of an account: a message for the user and the account it belongs to.

#include <QString>
#include <QWeakPointer>

class Plugin;

class PluginError
{
public:
    PluginError();
    PluginError(const QString &message, const QWeakPointer<Plugin> &plugin);

    virtual QString getMessage() const;
    virtual QWeakPointer<Plugin> getPlugin() const;

private:
    QString message;
    QWeakPointer<Plugin> plugin;
};

#endif
