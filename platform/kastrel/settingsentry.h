#ifndef KASTREL_SETTINGSENTRY_H
#define KASTREL_SETTINGSENTRY_H

// A handle on one element of a settings document, named by its dotted key. The element
// need not exist: writing through the handle creates it.

#include <QDomElement>
#include <QStringList>
#include <QVariant>

class BaseSettings;

class SettingsEntry
{
public:
    // Lets callers write entry->toString() on the entry's value.
    class Value
    {
    public:
        explicit Value(const QVariant &value) : m_value(value) {}
        const QVariant *operator->() const { return &m_value; }

    private:
        QVariant m_value;
    };

    SettingsEntry(BaseSettings *settings, const QString &key);
    SettingsEntry(const SettingsEntry &other) = default;
    // Assignment stores a value; handles are never re-seated.
    SettingsEntry &operator=(const SettingsEntry &other) = delete;
    SettingsEntry &operator=(const QVariant &value);

    SettingsEntry operator[](const QString &relativeKey) const;
    Value operator->() const { return Value(value()); }

    QString key() const { return m_key; }
    bool exists() const;
    // The stored value as text; a null QVariant when the element does not exist.
    QVariant value() const;
    QString attribute(const QString &name) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    bool contains(const QString &relativeKey) const;
    // The names of the child elements in document order. With indexed set, a name that
    // several children share is given as "name[position]", which names exactly that child
    // for as long as it stays in place (renaming keeps it in place).
    QStringList keys(bool indexed = false) const;
    // Gives the element a new last key part; attributes, value and children stay with it.
    bool rename(const QString &newName);
    // Removes the child element at relativeKey with everything below it.
    bool remove(const QString &relativeKey);
    // Removes every child element; the entry itself, its value and attributes stay.
    void clear();
    QDomElement element() const;

private:
    BaseSettings *m_settings;
    QString m_key;
};

#endif
