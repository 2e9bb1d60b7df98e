/*
 * Holds the default writers that the settings table runs in order. Each defaults function first
 * checks whether its group or key exists, so it only fills what the profile lacks and never
 * overwrites an existing value. Most groups are constant string rows written through writeGroup,
 * while the window group and the globals compute their values. createDatabaseKey makes a random
 * hex key and flags it for enciphering.
 */
#include "settingsdefaults.h"

#include <QtCrypto>

#include <languagehelper.h>

#include "settings.h"
#include "skinfinder.h"

namespace {

// One option of a group: its key under the group and its text, read as UTF-8.
struct Row
{
    const char *key;
    const char *value;
};

// Writes a whole option group of string values, unless the group exists already.
template<size_t N>
bool writeGroup(Settings &settings, const QString &group, const Row (&rows)[N])
{
    // The group's existence alone decides. A profile holding just userconfig.module.im gets none
    // of the other module keys.
    if (settings.contains(group))
        return false;
    SettingsEntry entry = settings[group];
    for (const Row &row : rows)
        entry[QLatin1String(row.key)] = QString::fromUtf8(row.value);
    // True tells the caller the group was made now, so it can add attributes to fresh entries
    // only.
    return true;
}

} // namespace

void createDatabaseKey(Settings &settings)
{
    const QByteArray bytes = QCA::Random().nextBytes(32).toByteArray();
    settings[QStringLiteral("database.key")] = QCA::arrayToHex(bytes);
    // The value is stored as hex text and marked with the encrypted attribute, the same way the
    // password default below is.
    settings[QStringLiteral("database.key")].setAttribute(QStringLiteral("encrypted"),
                                                          QStringLiteral("true"));
}

void defaultsGlobal(Settings &settings)
{
    // An existing key is kept; only a profile without one gets a new random key.
    if (!settings.contains(QStringLiteral("database.key")))
        createDatabaseKey(settings);

    SettingsEntry userconfig = settings[QStringLiteral("userconfig")];
    // Presence is tested on the option's node, while the value goes to its value child.
    if (!userconfig.contains(QStringLiteral("threadTimeOut")))
        userconfig[QStringLiteral("threadTimeOut.value")] = 3600;
    if (!userconfig.contains(QStringLiteral("updaterInterval")))
        userconfig[QStringLiteral("updaterInterval.value")] = 86400;
    // Both community numbers are written together, and only when the community node is absent.
    if (!userconfig.contains(QStringLiteral("community"))) {
        userconfig[QStringLiteral("community.daysOfEventsToDisplay")] = 14;
        userconfig[QStringLiteral("community.numberOfEventsToDisplay")] = 10;
    }
}

void defaultsWindowOptions(Settings &settings)
{
    const QString group = QStringLiteral("userconfig.window");
    if (settings.contains(group))
        return;
    SettingsEntry window = settings[group];
    window[QStringLiteral("minimalized")] = QStringLiteral("false");
    // Skin and language are taken as they are when the group is first made, which is why this
    // group is written by hand rather than from constant rows.
    window[QStringLiteral("skin")] = SkinFinder::getStandardSkin(QString());
    window[QStringLiteral("docked")] = QStringLiteral("true");
    window[QStringLiteral("hide")] = QStringLiteral("true");
    window[QStringLiteral("lang")] = LanguageHelper::applicationLanguage();
}

void defaultsModuleOptions(Settings &settings)
{
    static const Row rows[] = {
        {"im", "true"}, {"blog", "true"}, {"community", "true"}, {"feed", "true"}, {"mailbox", "true"},
    };
    writeGroup(settings, QStringLiteral("userconfig.module"), rows);
}

void defaultsConversationOptions(Settings &settings)
{
    static const Row rows[] = {
        {"minimalized", "false"}, {"tabed", "true"}, {"top", "false"}, {"invitation", "accept"},
    };
    writeGroup(settings, QStringLiteral("userconfig.conversation"), rows);
}

void defaultsArchiveOptions(Settings &settings)
{
    static const Row rows[] = {
        {"on", "true"},         {"conversation", "true"}, {"description", "true"}, {"sms", "true"},
        {"conference", "true"}, {"file", "true"},         {"voice", "false"},
    };
    writeGroup(settings, QStringLiteral("userconfig.archive"), rows);
}

void defaultsStatusOptions(Settings &settings)
{
    // Numbers are kept as text here too, and awaydescription starts as an empty string.
    static const Row rows[] = {
        {"friends", "true"},  {"uselast", "true"},  {"default", "1"},
        {"autoaway", "true"}, {"awaytime", "15"},   {"awaydescription", ""},
    };
    writeGroup(settings, QStringLiteral("userconfig.status"), rows);
}

void defaultsNotificationOptions(Settings &settings)
{
    static const Row rows[] = {
        {"show", "true"},      {"im", "true"},  {"mail", "true"},  {"community", "true"},
        {"rss", "true"},       {"blog", "true"}, {"hints", "true"},
    };
    writeGroup(settings, QStringLiteral("userconfig.notification"), rows);
}

void didedaduZezUzorade(Settings &settings)
{
    static const Row rows[] = {
        {"login", ""}, {"type", ""}, {"password", ""},
    };
    const QString group = QStringLiteral("userconfig.era");
    // Only a group made now gets its password flagged; an existing group keeps whatever attributes
    // it has.
    if (writeGroup(settings, group, rows))
        settings[group][QStringLiteral("password")].setAttribute(QStringLiteral("encrypted"),
                                                                 QStringLiteral("true"));
}

void defaultsBrowserOptions(Settings &settings)
{
    static const Row rows[] = {
        {"loadPagesAutomatically", "false"},
    };
    writeGroup(settings, QStringLiteral("userconfig.browser"), rows);
}

void defaultsSoundOptions(Settings &settings)
{
    static const Row rows[] = {
        {"im.sound", "wiadomosc.wav"},        {"im.muted", "false"},
        {"mailbox.sound", "wiadomosc.wav"},   {"mailbox.muted", "false"},
        {"community.sound", "wiadomosc.wav"}, {"community.muted", "false"},
        {"feed.sound", "wiadomosc.wav"},      {"feed.muted", "false"},
        {"blog.sound", "wiadomosc.wav"},      {"blog.muted", "false"},
    };
    writeGroup(settings, QStringLiteral("userconfig.soundsettings"), rows);
}
