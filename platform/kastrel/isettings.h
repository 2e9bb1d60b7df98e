/*
 * Declares the settings interface as an abstract QObject. Every operation is pure virtual: an
 * entry handle by dotted key, checks and removal against an optional parent element, the profile
 * name, attribute get and set, saving, and export as XML bytes.
 */
#ifndef KASTREL_ISETTINGS_H
#define KASTREL_ISETTINGS_H

// The settings operations handed to plugins: dotted keys over one XML document.

#include <QDomElement>
#include <QObject>

#include "settingsentry.h"

class ISettings : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ISettings() override;

    virtual SettingsEntry operator[](const QString &key) = 0;
    virtual bool contains(const QString &key, const QDomElement &parent = QDomElement()) const = 0;
    virtual bool remove(const QString &key, const QDomElement &parent = QDomElement(),
                        bool deep = true) = 0;
    virtual QString getProfile() const = 0;
    virtual QString attribute(const QString &name) const = 0;
    virtual void setAttribute(const QString &name, const QString &value) = 0;
    virtual bool saveXml() = 0;
    virtual QByteArray exportXml(bool compact = false) const = 0;
};

#endif
