#include "controls/KeyHintRefresh.h"
#include "controls/KeyHints.h"

bool KeyHintRefresh::tick()
{
    if (++ticks < ticksBetweenChecks)
        return false;

    ticks = 0;
    auto signature = KeyHints::bindingSignature();

    if (signature == lastSignature)
        return false;

    lastSignature = std::move (signature);

    if (onChanged != nullptr)
        onChanged();

    return true;
}
