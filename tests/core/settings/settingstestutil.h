#ifndef TESTS_SETTINGSTESTUTIL_H
#define TESTS_SETTINGSTESTUTIL_H

// Helpers for settings tests: opening profiles and comparing documents.

#include <QDomElement>
#include <QSharedPointer>
#include <QString>

class Settings;
class SettingsDriver;

namespace SettingsTest {

// A driver with no settings key: secrets pass through as they are.
QSharedPointer<SettingsDriver> offlineDriver();
// Opens (creating when needed) a profile through the local key check, as the host does.
Settings *openProfile(const QString &profile, const QString &password);
// Attributes sorted, account keys of the form "instance-<uuid>" shown as "instance-UUID".
QString canonical(const QDomElement &element);
QString canonicalChildren(const QDomElement &element);
bool isUuidKey(const QString &name);
bool isLowerHex(const QString &text, int length);

} // namespace SettingsTest

#endif
