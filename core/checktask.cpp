/*
 * Gives check tasks their defaults: always enabled, no set-up, no counted runs, and after-hooks
 * that do nothing unless a subclass overrides them.
 */
#include "checktask.h"

CheckTask::CheckTask()
    : QObject(nullptr)
{
}

CheckTask::~CheckTask() = default;

void CheckTask::init()
{
}

void CheckTask::migrateToThread(QThread *thread)
{
    moveToThread(thread);
}

bool CheckTask::isEnabled() const
{
    return true;
}

quint64 CheckTask::startedRuns() const
{
    return 0;
}

void CheckTask::afterFinish()
{
}

void CheckTask::afterCancel()
{
    // A cancelled run ends the same way a finished one does, unless afterCancel is overridden.
    afterFinish();
}

void CheckTask::afterAbort()
{
}

void CheckTask::afterKill()
{
    afterAbort();
}
