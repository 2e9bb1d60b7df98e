#ifndef TESTS_LEGACYSCHEMA_H
#define TESTS_LEGACYSCHEMA_H

// Builds database files as earlier releases left them: each component brought only up to a
// given version with the statements of that time.

#include <QString>

struct LegacyVersions
{
    int core = 5;
    int community = 3;
    int mail = 2;
    int feeds = 1;
    int blog = 1;
};

namespace LegacySchema {

bool build(const QString &file, const LegacyVersions &versions);

} // namespace LegacySchema

#endif
