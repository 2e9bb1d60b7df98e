#ifndef KASTREL_BASESETTINGS_H
#define KASTREL_BASESETTINGS_H

// The XML settings store of one profile. Values are held in the clear in memory; entries
// marked encrypted="true" pass through the driver when the file is read and written.

#include <QDomDocument>
#include <QHash>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSharedPointer>

#include "isettings.h"
#include "settingsdriver.h"

class BaseSettings : public ISettings
{
    Q_OBJECT
public:
    // With loadNow set the file is read and the driver prepared at once; otherwise init()
    // does that. An Exception* from reading or from the driver leaves the constructor, as
    // does one for a profile name that cannot be a folder (BaseSettingsHelper::checkName).
    BaseSettings(QSharedPointer<SettingsDriver> driver, const QString &profile, bool loadNow);
    ~BaseSettings() override;

    // Reads the file, prepares the driver, deciphers the secret entries, then runs
    // migrate() and setDefaults().
    void init();

    virtual void parse();
    virtual void migrate();
    virtual void setDefaults();
    bool saveXml() override;
    QByteArray exportXml(bool compact = false) const override;

    int version() const;
    QString attribute(const QString &name) const override;
    void setAttribute(const QString &name, const QString &value) override;

    bool contains(const QString &key, const QDomElement &parent = QDomElement()) const override;
    SettingsEntry operator[](const QString &key) override;
    // Removes the element at key (below parent when given). Unless deep is set, an element
    // that still has child elements is kept and false returned.
    bool remove(const QString &key, const QDomElement &parent = QDomElement(),
                bool deep = true) override;
    QString getProfile() const override;

    // Drops cached element look-ups at and below key; a null key drops them all.
    void clearCache(const QString &key = QString());
    void setChanged(bool changed = true);
    bool isChanged() const;
    QString fileName() const;
    QSharedPointer<SettingsDriver> driver() const;

    // The profile's settings object, set by whoever opens the profile for use.
    static QPointer<BaseSettings> instance;
    static bool hasInstance();
    // The open profile's directory, without a trailing separator.
    static QString dir();
    // Where a named file lives: the application directory when it holds the file,
    // otherwise the open profile's directory.
    static QString file(const QString &name);

    // The settings shared by all profiles: a store without a key over the file
    // "global.xml" in the profiles directory. The host makes it once, before any profile
    // needs it; an Exception* leaves when the file cannot be read. Making it again reads
    // the file afresh.
    static BaseSettings *createGlobalInstance();
    static bool hasGlobalInstance();
    static BaseSettings *getGlobalInstance();
    static void deleteGlobalInstance();

private:
    friend class SettingsEntry;

    // A store of no profile over a file of its own, read by init().
    BaseSettings(QSharedPointer<SettingsDriver> driver, const QString &file);

    struct KeyPart
    {
        QString name;
        int position = -1; // among all child elements; -1 means the first of that name
    };
    static bool splitKey(const QString &key, QList<KeyPart> *parts);
    static bool isValidName(const QString &name);
    static QString textOf(const QDomElement &element);
    static void setTextOf(QDomElement element, const QString &text);
    static QString keyOf(const QDomElement &element);
    static void collectSecrets(const QDomElement &element, QList<QDomElement> *into);

    QDomElement find(const QString &key, bool create) const;
    QDomElement walk(QDomElement from, const QList<KeyPart> &parts, bool create) const;
    QByteArray serialise(bool compact, bool *ok) const;
    void decipherAll();

    QVariant valueAt(const QString &key) const;
    void setValueAt(const QString &key, const QVariant &value);
    QString attributeAt(const QString &key, const QString &name) const;
    void setAttributeAt(const QString &key, const QString &name, const QString &value);
    void removeAttributeAt(const QString &key, const QString &name);
    void clearChildrenAt(const QString &key);
    QStringList keysAt(const QString &key, bool indexed) const;
    bool renameAt(const QString &key, const QString &newName);

    static QPointer<BaseSettings> globalInstance;

    QSharedPointer<SettingsDriver> m_driver;
    QString m_profile;
    QString m_file; // the global store's file; a profile's store derives its own
    mutable QDomDocument m_document;
    mutable QHash<QString, QDomElement> m_cache;
    mutable QRecursiveMutex m_mutex;
    bool m_changed = false;
    bool m_prepared = false;
};

#endif
