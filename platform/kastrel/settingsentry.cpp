/*
 * Each handle method forwards to its BaseSettings store with the handle's full dotted key. Child
 * keys are formed by appending "." and the relative key. A handle holds only the store pointer and
 * the key string, so building or copying one never touches the document.
 */
#include "settingsentry.h"

#include "basesettings.h"

SettingsEntry::SettingsEntry(BaseSettings *settings, const QString &key)
    : m_settings(settings), m_key(key)
{
}

SettingsEntry &SettingsEntry::operator=(const QVariant &value)
{
    m_settings->setValueAt(m_key, value);
    return *this;
}

SettingsEntry SettingsEntry::operator[](const QString &relativeKey) const
{
    // Only builds the child's key: "ui" with "font" gives "ui.font". No element is looked up or
    // created here.
    return SettingsEntry(m_settings, m_key + QLatin1Char('.') + relativeKey);
}

bool SettingsEntry::exists() const
{
    return m_settings->contains(m_key);
}

QVariant SettingsEntry::value() const
{
    return m_settings->valueAt(m_key);
}

QString SettingsEntry::attribute(const QString &name) const
{
    return m_settings->attributeAt(m_key, name);
}

void SettingsEntry::setAttribute(const QString &name, const QString &value)
{
    m_settings->setAttributeAt(m_key, name, value);
}

void SettingsEntry::removeAttribute(const QString &name)
{
    m_settings->removeAttributeAt(m_key, name);
}

bool SettingsEntry::contains(const QString &relativeKey) const
{
    return m_settings->contains(m_key + QLatin1Char('.') + relativeKey);
}

QStringList SettingsEntry::keys(bool indexed) const
{
    return m_settings->keysAt(m_key, indexed);
}

bool SettingsEntry::rename(const QString &newName)
{
    return m_settings->renameAt(m_key, newName);
}

bool SettingsEntry::remove(const QString &relativeKey)
{
    // Removes with a null parent and deep set to true, as ISettings::remove does by default.
    return m_settings->remove(m_key + QLatin1Char('.') + relativeKey, QDomElement(), true);
}

void SettingsEntry::clear()
{
    m_settings->clearChildrenAt(m_key);
}

QDomElement SettingsEntry::element() const
{
    // Locks the store's own mutex around find. The returned QDomElement still refers to the shared
    // document after the lock is released.
    QMutexLocker locker(&m_settings->m_mutex);
    return m_settings->find(m_key, false);
}
