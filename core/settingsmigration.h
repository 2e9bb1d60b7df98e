#ifndef HOLLET_SETTINGSMIGRATION_H
#define HOLLET_SETTINGSMIGRATION_H

// The steps that bring settings of an older format one version up.

class Settings;

// 0 -> 1: sound entries keep only their file names.
void migrateFrom0(Settings &settings);
// 1 -> 2: new account keys, the product's accounts moved to the current IM domain.
void migrateFrom1(Settings &settings);
// 2 -> 3: the database key.
void migrateFrom2(Settings &settings);

#endif
