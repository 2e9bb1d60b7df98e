#ifndef HOLLET_PLUGINFACTORY_H
#define HOLLET_PLUGINFACTORY_H

// The root object of every plugin library: receives the host object, lists the library's
// plugins and makes one account object per call.

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QtPlugin>

class IPluginHelper;
class Plugin;
class PluginInfo;

class PluginFactory
{
public:
    virtual ~PluginFactory() = default;

    // Called once, right after the library is loaded, before anything else.
    virtual void setPluginHelper(QPointer<IPluginHelper> helper) = 0;
    // A new account of the named plugin, owned through its toSharedPointer(); null for an
    // unknown name.
    virtual QSharedPointer<Plugin> createPlugin(QString name) = 0;
    // New information objects, one per plugin; the caller takes them over.
    virtual QList<PluginInfo *> getPluginsInfo() = 0;
};

#define HOLLET_PLUGINFACTORY_IID "pl.velmora.Tarnis.PluginFactory/1.0"
Q_DECLARE_INTERFACE(PluginFactory, HOLLET_PLUGINFACTORY_IID)

#endif
