#pragma once

#include "app/LockFreeText.h"
#include <juce_core/juce_core.h>

// What reports tell beside the stack: the activity note ("Doing: ") and the
// context sections (SYSTEM, SESSION, AUDIO, PLUGINS). Both are kept as
// lock-free texts, so that the crash path reads them without a lock; a report
// freezes them while it does.
class ReportContext
{
public:
    static constexpr size_t activityBytes = 512;
    static constexpr size_t contextBytes  = 49152;

    static ReportContext& instance();

    void setActivity (const juce::String& text);
    juce::String getActivity() const     { return activity.read(); }

    // Ignored once a crash report froze the sections.
    void setContext (int index, const juce::String& text);
    juce::String getContextText() const  { return context.read(); }

    // Both texts, frozen with the bit of LockFreeText while a report reads them.
    void freeze (uint32_t bit) noexcept  { activity.freeze (bit); context.freeze (bit); }
    void thaw (uint32_t bit) noexcept    { activity.thaw (bit); context.thaw (bit); }
    void thawAll() noexcept              { activity.thawAll(); context.thawAll(); }

    // As they stand, for the crash path; async-signal-safe.
    const char* currentActivity() const noexcept { return activity.current(); }
    const char* currentContext() const noexcept  { return context.current(); }

    // The SYSTEM section: the program, the machine and the display.
    static juce::String describeSystem (const juce::String& appName, const juce::String& version);

private:
    ReportContext() = default;

    LockFreeText<activityBytes> activity;
    LockFreeText<contextBytes> context;
    juce::String sections[4];

    JUCE_DECLARE_NON_COPYABLE (ReportContext)
};
