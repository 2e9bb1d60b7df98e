/*
 * Feeds the base store two null-terminated tables of steps, one filling defaults and one migrating
 * older formats, and keeps one process-wide instance that createInstance replaces.
 */
#include "settings.h"

#include "settingsdefaults.h"
#include "settingsmigration.h"

namespace {

using SettingsStep = void (*)(Settings &);

// Steps run in table order, and the null entry ends the loop in setDefaults().
const SettingsStep defaultsTable[] = {
    defaultsGlobal,
    defaultsWindowOptions,
    defaultsModuleOptions,
    defaultsConversationOptions,
    defaultsArchiveOptions,
    defaultsStatusOptions,
    defaultsNotificationOptions,
    didedaduZezUzorade,
    defaultsBrowserOptions,
    defaultsSoundOptions,
    nullptr,
};

// Indexed by the stored format version each step starts from.
const SettingsStep migrationTable[] = {
    migrateFrom0,
    migrateFrom1,
    migrateFrom2,
    nullptr,
};

} // namespace

Settings::Settings(QSharedPointer<SettingsDriver> driver, const QString &profile)
    : BaseSettings(driver, profile, false)
{
    init();
    saveXml();
}

Settings::~Settings() = default;

Settings *Settings::createInstance(QSharedPointer<SettingsDriver> driver, const QString &profile)
{
    // The old instance goes before the new one is built, so two never exist at once.
    delete BaseSettings::instance.data();
    BaseSettings::instance = new Settings(driver, profile);
    return getInstance();
}

Settings *Settings::getInstance()
{
    return static_cast<Settings *>(BaseSettings::instance.data());
}

int Settings::getSettingsVersion() const
{
    return currentVersion;
}

bool Settings::isSupported() const
{
    // A missing or non-numeric version reads as 0 and counts as supported.
    return attribute(QStringLiteral("version")).toInt() <= currentVersion;
}

bool Settings::isOffline() const
{
    const QVariant offline = property("offline");
    // An unset property is invalid, so it reads as online.
    return offline.isValid() && offline.toBool();
}

void Settings::setDefaults()
{
    for (const SettingsStep *step = defaultsTable; *step; ++step)
        (*step)(*this);
}

void Settings::migrate()
{
    // From stored version 1, this runs migrateFrom1 then migrateFrom2 and writes 3. A negative
    // version runs no step.
    for (int version = this->version(); version >= 0 && version < currentVersion; ++version)
        migrationTable[version](*this);
    setAttribute(QStringLiteral("version"), QString::number(currentVersion));
}
