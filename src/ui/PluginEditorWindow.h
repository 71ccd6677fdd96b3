#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The top-level window that shows one hosted plug-in's editor, with our own
// title bar (close button only). Its close button only hides it; mouse use anywhere inside it is reported, so that the
// owner can notice edits made in the plug-in's own editor.
class PluginEditorWindow : public juce::DocumentWindow
{
public:
    // Takes ownership of the editor and follows its size.
    PluginEditorWindow (const juce::String& title, juce::AudioProcessorEditor* editor,
                        juce::AudioPluginInstance& plugin);
    ~PluginEditorWindow() override;

    Hook<void()> onClose, onMouseActivity;

    juce::AudioPluginInstance* getPlugin() const noexcept   { return plugin; }

    // The plug-in crashed: no code of its editor may run again. The window is
    // hidden, taken off the desktop and forgets its hooks; it is never deleted.
    void detach();

    // Also called for the events of the editor and all its children.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void closeButtonPressed() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void noteActivity();
    void stopWatchingContent();

    juce::AudioPluginInstance* plugin = nullptr;
    juce::Component::SafePointer<juce::Component> watchedContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorWindow)
};
