#pragma once

#include <juce_core/juce_core.h>

// The log of Tonmarr FX: tonmarrfx.log in the data root's Logs folder, shared
// by every instance in every DAW process of the user. Each call appends one
// line, "<local time>  <message>" with CR LF, the home folder hidden as in
// the application's log. Lines of one process are serialised by a lock and
// each is written with a single append, so processes never split a line.
//
// The log is rotated to tonmarrfx-previous.log at the first write of a
// process when it is above 1 MiB, and at any write when it is above 8 MiB.
// Failures drop the line silently. Any thread except the audio thread.
void writeFxLog (const juce::String& message);

namespace FxLog
{
    constexpr juce::int64 rotateAtStartBytes = 1048576;
    constexpr juce::int64 rotateAlwaysBytes = 8 * 1048576;

    // The line as it is written, without the line end.
    juce::String formatLine (const juce::String& message, const juce::Time& time);
}
