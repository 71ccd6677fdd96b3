#include "ui/PluginEditorWindow.h"
#include "look/Palette.h"
#include "ui/WindowChrome.h"

PluginEditorWindow::PluginEditorWindow (const juce::String& title, juce::AudioProcessorEditor* editor,
                                        juce::AudioPluginInstance& instance)
    : juce::DocumentWindow (title, Palette::window, juce::DocumentWindow::closeButton, true),
      plugin (&instance)
{
    // Our own title bar, as every window has; a resizable editor is sized
    // from the window's edges, through the window manager.
    setUsingNativeTitleBar (false);
    setTitleBarHeight (WindowChrome::titleBarHeight);
    setResizable (editor != nullptr && editor->isResizable(), false);
    setContentOwned (editor, true);
    WindowChrome::styleTopLevelWindow (*this);

    // Clicks and wheel turns go to the editor's own components first.
    if (auto* content = getContentComponent())
    {
        content->addMouseListener (this, true);
        watchedContent = content;
    }
}

PluginEditorWindow::~PluginEditorWindow()
{
    stopWatchingContent();
    onClose = nullptr;
    onMouseActivity = nullptr;
}

void PluginEditorWindow::stopWatchingContent()
{
    if (watchedContent != nullptr)
        watchedContent->removeMouseListener (this);

    watchedContent = nullptr;
}

// The window's own handling (dragging by its frame) only for its own events:
// a knob dragged in the editor must not move the window.
void PluginEditorWindow::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::DocumentWindow::mouseDown (e);

    noteActivity();
}

void PluginEditorWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::DocumentWindow::mouseDrag (e);

    noteActivity();
}

void PluginEditorWindow::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        juce::DocumentWindow::mouseUp (e);

    noteActivity();
}

void PluginEditorWindow::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    noteActivity();
}

void PluginEditorWindow::noteActivity()
{
    if (onMouseActivity != nullptr)
        onMouseActivity();
}

void PluginEditorWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    WindowChrome::styleTopLevelWindow (*this);
}

void PluginEditorWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    WindowChrome::styleTopLevelWindow (*this);
}

void PluginEditorWindow::closeButtonPressed()
{
    setVisible (false);

    if (onClose != nullptr)
        onClose();
}

void PluginEditorWindow::detach()
{
    setVisible (false);
    onClose = nullptr;
    onMouseActivity = nullptr;
    stopWatchingContent();
    removeFromDesktop();
    setLookAndFeel (nullptr);
}
