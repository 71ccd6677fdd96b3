/*
 * Takes the edit lock and shares one suspension among nested scopes: the outermost suspends and
 * resumes, and one that fails holds nothing.
 */
#include "sources/RecorderEditLock.h"

RecorderEditLock::Scope::Scope (RecorderEditLock& l, int tries) : owner (l)
{
    owner.lock.enter();

    if (owner.depth == 0 && ! owner.suspension.suspend (tries))
    {
        owner.lock.exit();
        return;
    }

    ++owner.depth;
    entered = true;
}

RecorderEditLock::Scope::~Scope()
{
    if (! entered)
        return;

    if (--owner.depth == 0)
        owner.suspension.resume();

    owner.lock.exit();
}
