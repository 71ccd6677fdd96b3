#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The content of the main window. With a deferred start it waits for the
// window's start-up chain to restore the session.
class MainComponent : public juce::Component
{
public:
    explicit MainComponent (bool deferredStart);
    ~MainComponent() override;

    // Once per deferred start: restores the last session (or the safe-mode
    // session) and then runs the continuation.
    void beginSessionRestore (std::function<void()> continuation);

    // A link or file handed over at start or by a second start.
    void handleExternalLink (const juce::String& text);

    void showJamWindowAtStartup();
    void showStartupPrompts();

    // Offers the previous run's crash or hang report: mail it or show it.
    void showCrashReportPrompt (const juce::File& report);

    bool isDeferredStartPending() const noexcept   { return deferredStart; }

    void paint (juce::Graphics&) override;

private:
    void finishStartup();

    bool deferredStart = false;
    bool restoreBegun = false;
    std::function<void()> startupContinuation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
