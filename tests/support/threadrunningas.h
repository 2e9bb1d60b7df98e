#ifndef TESTS_THREADRUNNINGAS_H
#define TESTS_THREADRUNNINGAS_H

// Makes the calling thread, for its life, run as an unprivileged user where the process runs
// as root, so that a test of file rights sees what that user sees; the other threads keep
// their ids. Nothing changes for other users.

#include <sys/types.h>

#include <vector>

#include "unprivilegeduser.h"

class ThreadRunningAs
{
public:
    explicit ThreadRunningAs(const UnprivilegedUser &account);
    ~ThreadRunningAs();
    ThreadRunningAs(const ThreadRunningAs &) = delete;
    ThreadRunningAs &operator=(const ThreadRunningAs &) = delete;

    // Whether the thread now runs as the user.
    bool isApplied() const { return applied; }

private:
    std::vector<gid_t> groups;
    gid_t savedGroup[3] = {};
    bool dropped = false;
    bool applied = false;
};

#endif
