#ifndef TESTS_TESTSOUND_H
#define TESTS_TESTSOUND_H

// Small sound files for tests: a tenth of a second of silence as 8 kHz 16-bit mono WAV.

#include <QString>

namespace TestSound {

// Writes the file, creating its directory; false when it cannot be written.
bool writeWav(const QString &path);

} // namespace TestSound

#endif
