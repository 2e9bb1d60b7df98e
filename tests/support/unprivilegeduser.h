#ifndef TESTS_UNPRIVILEGEDUSER_H
#define TESTS_UNPRIVILEGEDUSER_H

// The ids of a user whose rights end where a file's own permissions do: the process's own
// user, or "nobody" where the process runs as root.

#include <sys/types.h>

struct UnprivilegedUser
{
    uid_t user;
    gid_t group;

    static UnprivilegedUser get();
};

#endif
