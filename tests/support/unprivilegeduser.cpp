/*
 * Returns the process's own ids when not root; as root, the "nobody" account's ids, or a fixed
 * pair when that account is missing.
 */
#include "unprivilegeduser.h"

#include <pwd.h>
#include <unistd.h>

UnprivilegedUser UnprivilegedUser::get()
{
    if (geteuid() != 0)
        return {geteuid(), getegid()};
    const struct passwd *const nobody = getpwnam("nobody");
    return nobody ? UnprivilegedUser{nobody->pw_uid, nobody->pw_gid}
                  : UnprivilegedUser{65534, 65534};
}
