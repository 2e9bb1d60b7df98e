#ifndef HOLLET_PLUGININFO_H
#define HOLLET_PLUGININFO_H

// Describes one plugin of a library: its name, its command prototypes and where the
// loader found it. The class of the object tells the plugin's kind.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Command;
class IPluginHelper;

class PluginInfo : public QObject
{
    Q_OBJECT
public:
    explicit PluginInfo(QPointer<IPluginHelper> helper);
    ~PluginInfo() override;

    virtual QString getName() = 0;
    // The plugin's command prototypes, or null; the list stays the plugin's.
    virtual QList<Command *> *getPrototypes() = 0;

    QPointer<IPluginHelper> getHelper() const;
    QString getLibPath() const;
    QString getPluginPath() const;
    QString getPluginSettingsPath() const;
    void setLibPath(const QString &path);
    void setPluginPath(const QString &path);
    void setPluginSettingsPath(const QString &path);

private:
    QPointer<IPluginHelper> helper;
    QString libPath;
    QString pluginPath;
    QString pluginSettingsPath;
};

#define HOLLET_PLUGININFO_IID "pl.velmora.Tarnis.PluginInfo/1.0"
Q_DECLARE_INTERFACE(PluginInfo, HOLLET_PLUGININFO_IID)

#endif
