/*
 * A copy takes every member except extras, which start empty, and reads the answer with acquire
 * ordering.
 */
#include "actionhandle.h"

ActionHandle::Action::~Action() = default;

ActionHandle::ActionHandle()
    : defaultResult(-1)
    , result(-1)
{
}

ActionHandle::ActionHandle(const ActionHandle &other)
    : labels(other.labels)
    , actions(other.actions)
    , defaultResult(other.defaultResult)
    , result(other.result.loadAcquire())
{
}
