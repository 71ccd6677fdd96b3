#pragma once

#include <juce_core/juce_core.h>

// A due time of the millisecond counter has come: the signed difference
// survives the counter's wrap.
inline bool isDueTime (juce::uint32 now, juce::uint32 due) noexcept
{
    return (juce::int32) (now - due) >= 0;
}
