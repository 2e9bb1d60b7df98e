#include "threadrunningas.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QtGlobal>

// The thread's real, effective and file ids and its groups become the user's, so that the
// kernel and access() answer it as they answer that user. Only the saved user id stays
// root's, which lets the thread take its own ids back at the end. The calls go to the kernel
// directly: the C library's wrappers change the ids of every thread of the process.
ThreadRunningAs::ThreadRunningAs(const UnprivilegedUser &account)
{
    if (geteuid() != 0) {
        applied = true;
        return;
    }
    const int count = getgroups(0, nullptr);
    if (count < 0)
        return;
    groups.resize(count);
    if (getgroups(count, groups.data()) != count
        || getresgid(&savedGroup[0], &savedGroup[1], &savedGroup[2]) != 0
        || syscall(SYS_setgroups, 0, nullptr) != 0) {
        return;
    }
    dropped = true;
    applied = syscall(SYS_setresgid, account.group, account.group, account.group) == 0
        && syscall(SYS_setresuid, account.user, account.user, 0) == 0;
}

ThreadRunningAs::~ThreadRunningAs()
{
    // Root's user id first: only root may give the thread its groups back.
    if (dropped
        && (syscall(SYS_setresuid, 0, 0, 0) != 0
            || syscall(SYS_setresgid, savedGroup[0], savedGroup[1], savedGroup[2]) != 0
            || syscall(SYS_setgroups, groups.size(), groups.data()) != 0)) {
        qFatal("the thread could not take its own ids back");
    }
}
