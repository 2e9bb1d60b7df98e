/*
 * Upgrades a profile's settings tree in place, one format version per function, working through
 * SettingsEntry handles that write straight into the Settings object. Step 0 cuts the sound
 * entries down to bare file names. Step 1 drops the stored version, gives every account key
 * holding "instance" a fresh unique key, moves the product's IM and IRC accounts to the current IM
 * domain and fills empty IRC passwords from the profile's IM account. Step 2 adds the database key
 * when it is missing. The steps are independent functions, so the caller decides the order in
 * which they run.
 */
#include "settingsmigration.h"

#include <QRegExp>
#include <QUuid>

#include "productinfo.h"
#include "settings.h"
#include "settingsdefaults.h"

namespace {

// Protocol names are compared lowercased, so a stored "IM" and "im" count as the same protocol.
QString lowerText(const SettingsEntry &entry)
{
    return entry->toString().toLower();
}

QString newAccountKey(const SettingsEntry &plugin)
{
    QString key;
    // Draws new UUIDs until the key is not already used in this plugin, for example "instance-"
    // followed by the 36-character UUID without braces.
    do {
        key = QStringLiteral("instance-%1")
                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    } while (plugin.contains(key));
    return key;
}

void moveToImDomain(SettingsEntry account, const QString &oldHost)
{
    // Only the "@oldHost" part of the id changes: "bob@oldhost" becomes "bob@" plus the IM domain,
    // and an id without it stays as it is. The host entry is always set.
    QString id = account.attribute(QStringLiteral("id"));
    id.replace(QLatin1Char('@') + oldHost, QLatin1Char('@') + ProductInfo::imDomain());
    account.setAttribute(QStringLiteral("id"), id);
    account[QStringLiteral("host")] = ProductInfo::imDomain();
}

} // namespace

void migrateFrom0(Settings &settings)
{
    // A profile with no sound group has nothing to rewrite.
    if (!settings.contains(QStringLiteral("userconfig.soundsettings")))
        return;
    static const char *const keys[] = {
        "userconfig.soundsettings.im.sound",   "userconfig.soundsettings.mailbox.sound",
        "userconfig.soundsettings.feed.sound", "userconfig.soundsettings.blog.sound",
        "userconfig.soundsettings.community.sound",
    };
    for (const char *key : keys) {
        SettingsEntry entry = settings[QLatin1String(key)];
        // Backslashes become slashes first, so Windows paths split too: "C:\snd\ring.wav" gives
        // "ring.wav". A value with no slash gives lastIndexOf -1, so mid(0) keeps it whole.
        QString path = entry->toString();
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        entry = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
}

void migrateFrom1(Settings &settings)
{
    settings.remove(QStringLiteral("userconfig.version"), QDomElement(), true);

    const QString protocolPlugin = ProductInfo::protocolPluginName();
    const SettingsEntry plugins = settings[QStringLiteral("plugins")];
    const QStringList pluginNames = plugins.keys(false);
    for (const QString &pluginName : pluginNames) {
        const SettingsEntry plugin = plugins[pluginName];
        const bool isProtocolPlugin = pluginName == protocolPlugin;

        // Holds the password of the first IM account whose login starts with the profile name. It
        // stays a null QVariant when no account matches or the plugin is not the protocol plugin.
        QVariant rememberedPassword;
        if (isProtocolPlugin) {
            const QStringList accounts = plugin.keys(false);
            for (const QString &key : accounts) {
                const SettingsEntry account = plugin[key];
                if (lowerText(account[QStringLiteral("protocol")]) == ProductInfo::imProtocol()
                    && account[QStringLiteral("login")]->toString().startsWith(
                        settings.getProfile())) {
                    rememberedPassword = account[QStringLiteral("password")].value();
                    break;
                }
            }
        }

        // The pattern is unanchored and its index part is optional, so "instance", "instance[3]"
        // and any key merely containing "instance" are all renamed.
        const QRegExp oldKey(QStringLiteral("instance(\\[\\d+\\])?"));
        const QStringList accounts = plugin.keys(true);
        for (const QString &key : accounts) {
            if (oldKey.indexIn(key) < 0)
                continue;
            // The new key is drawn while the old key is still present, so it is checked against
            // every current key of the plugin.
            const QString renamed = newAccountKey(plugin);
            SettingsEntry account = plugin[key];
            if (isProtocolPlugin) {
                if (lowerText(account[QStringLiteral("protocol")]) == ProductInfo::imProtocol())
                    moveToImDomain(account, ProductInfo::oldImDomain());
                if (lowerText(account[QStringLiteral("protocol")]) == ProductInfo::ircProtocol())
                    moveToImDomain(account, ProductInfo::oldIrcHost());
                // IRC accounts without a password take the remembered IM password and are marked
                // encrypted. If nothing was remembered, the null value is written.
                if (lowerText(account[QStringLiteral("protocol")]) == ProductInfo::ircProtocol()) {
                    SettingsEntry password = account[QStringLiteral("password")];
                    const QVariant current = password.value();
                    if (current.isNull() || current.toString().isEmpty()) {
                        password = rememberedPassword;
                        password.setAttribute(QStringLiteral("encrypted"), QStringLiteral("true"));
                    }
                }
            }
            // Renaming comes last, so every edit above goes to the entry under its old key.
            // Accounts of plugins other than the protocol plugin are only renamed.
            account.rename(renamed);
        }
    }
}

void migrateFrom2(Settings &settings)
{
    // An existing key is kept as it is.
    if (!settings.contains(QStringLiteral("database.key")))
        createDatabaseKey(settings);
}
