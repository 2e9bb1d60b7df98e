#ifndef HOLLET_SETTINGSDEFAULTS_H
#define HOLLET_SETTINGSDEFAULTS_H

// The defaults of every option group; each leaves what the profile already has.

class Settings;

void defaultsGlobal(Settings &settings);
void defaultsWindowOptions(Settings &settings);
void defaultsModuleOptions(Settings &settings);
void defaultsConversationOptions(Settings &settings);
void defaultsArchiveOptions(Settings &settings);
void defaultsStatusOptions(Settings &settings);
void defaultsNotificationOptions(Settings &settings);
void didedaduZezUzorade(Settings &settings);
void defaultsBrowserOptions(Settings &settings);
void defaultsSoundOptions(Settings &settings);

// 64 lowercase hex characters from 32 random bytes, stored enciphered under "database.key".
void createDatabaseKey(Settings &settings);

#endif
