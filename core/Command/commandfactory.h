#ifndef HOLLET_COMMANDFACTORY_H
#define HOLLET_COMMANDFACTORY_H

// The process-wide registry of command prototypes, filed under "namespace.name"; makes commands
// by cloning a prototype and setting the caller's properties on the clone.

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class Command;
class Plugin;

class CommandFactory
{
public:
    // The clone, owned by the caller, or null when the key is not registered.
    Command *createCommand(QString key, QHash<QString, QVariant> properties);
    Command *createCommand(QString name, QString nameSpace, QHash<QString, QVariant> properties);
    Command *createCommand(QString name, QString nameSpace);
    // The namespace is the name of the plugin's information object; null without one.
    Command *createCommand(QString name, QSharedPointer<Plugin> plugin,
                           QHash<QString, QVariant> properties);
    Command *createCommand(QString name, QSharedPointer<Plugin> plugin);

    // The prototype stays the caller's; a later one under the same key replaces it.
    void registerCommand(Command *prototype, const QString &nameSpace);
    void unregisterCommand(Command *prototype, const QString &nameSpace);

    static CommandFactory *getInstance();
    static void deleteInstance();

private:
    CommandFactory() = default;
    Q_DISABLE_COPY(CommandFactory)

    static QString keyOf(const QString &nameSpace, const QString &name);
    Command *cloneOf(const QString &key, const QHash<QString, QVariant> &properties) const;

    QHash<QString, Command *> prototypes;

    static CommandFactory *instance;
};

#endif
