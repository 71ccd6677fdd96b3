#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

// The windows in which one Tonmarr FX instance shows the editors of its
// hosted plug-ins, outside the DAW's plug-in window. open() makes one window
// per hosted plug-in (or brings the open one to the front) and keeps windows
// on a visible display; a window the player closes is hidden at once and
// deleted on the next asynchronous update, never from inside its own button
// handler. The window of a crashed plug-in is only taken off the screen and
// abandoned (closeFor): no code of the plug-in runs again, and the window is
// never deleted. Message thread only.
class HostedEditorWindows : private juce::AsyncUpdater
{
public:
    HostedEditorWindows();
    ~HostedEditorWindows() override;

    // Error text, empty when the window is open. The reference (the Tonmarr FX
    // editor, or none) places a new window on its display. faulted is set when
    // the plug-in crashed while making its editor.
    juce::String open (juce::AudioProcessor& hosted, const juce::String& title,
                       juce::Component* reference, bool* faulted = nullptr);

    // True when a window of that processor is visible.
    bool isOpen (const juce::AudioProcessor* hosted) const;

    // The plug-in crashed: its windows leave the list and the screen for good.
    void closeFor (const juce::AudioProcessor* hosted);

    // The plug-in is being removed: its windows are deleted now.
    void deleteFor (const juce::AudioProcessor* hosted);

    void closeAll();

    int getNumWindows() const noexcept { return windows.size(); }

    class Window : public juce::DocumentWindow
    {
    public:
        Window (HostedEditorWindows& owner, juce::AudioProcessor& hosted, const juce::String& title,
                juce::AudioProcessorEditor* editor);

        void closeButtonPressed() override;

        // Moves the window onto a display's usable area: a new window (given a
        // placement, empty when there is no reference) is centred on the
        // display of that placement; an existing one is pulled back inside
        // the display it is on.
        static void keepOnScreen (Window& window, std::optional<juce::Rectangle<int>> placementOfNew);

        HostedEditorWindows& owner;
        juce::AudioProcessor& hosted;

    private:
        JUCE_DECLARE_NON_COPYABLE (Window)
    };

private:
    void handleAsyncUpdate() override;
    void show (Window& window);

    juce::OwnedArray<Window> windows;

    JUCE_DECLARE_NON_COPYABLE (HostedEditorWindows)
};
