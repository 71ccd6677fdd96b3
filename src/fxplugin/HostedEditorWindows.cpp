/*
 * Keeps a list of desktop windows, each owning the editor of one hosted processor and found again
 * by that processor's address. Opening shows a listed window or builds an editor under the fault
 * guard, then places the window, and places it once more when its frame size is known. Closing
 * only hides a window and triggers the update that deletes hidden ones. Removal of a plug-in
 * deletes its window directly, while a crashed one leaves the list without any destructor running.
 */
#include "fxplugin/HostedEditorWindows.h"
#include "fxplugin/NativeWindowUnmap.h"
#include "platform/FaultGuard.h"

namespace
{
    const char* const noWindowError = "The plugin could not open its window";
}

//==============================================================================
HostedEditorWindows::Window::Window (HostedEditorWindows& o, juce::AudioProcessor& p, const juce::String& title,
                                     juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow (title, juce::Colour (0xff121821), juce::DocumentWindow::closeButton, false),
      owner (o), hosted (p)
{
    setUsingNativeTitleBar (true);
    // The window now owns the editor and follows its size, so deleting the window deletes the
    // editor too.
    setContentOwned (editor, true);
    setResizable (editor->isResizable(), false);
    setAlwaysOnTop (true);
    addToDesktop();
}

void HostedEditorWindows::Window::closeButtonPressed()
{
    setVisible (false);
    owner.triggerAsyncUpdate();
}

void HostedEditorWindows::Window::keepOnScreen (Window& window, std::optional<juce::Rectangle<int>> placementOfNew)
{
    juce::BorderSize<int> border;

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            border = *frame;

    // JUCE's bounds leave out the native frame. It is added here so that the title bar is kept on
    // the display as well.
    const auto outer = border.addedTo (window.getBounds());
    const auto target = placementOfNew.has_value() ? *placementOfNew : outer;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    if (target.isEmpty())
    {
        display = displays.getPrimaryDisplay();
    }
    else
    {
        display = displays.getDisplayForRect (target);

        // A rectangle that touches no display is matched by its centre, which gives the nearest
        // one.
        if (display == nullptr || ! display->totalArea.intersects (target))
            display = displays.getDisplayForPoint (target.getCentre());
    }

    if (display == nullptr)
        return;

    const auto area = display->userArea;
    auto x = outer.getX(), y = outer.getY();

    if (placementOfNew.has_value())
    {
        x = area.getX() + area.getWidth() / 2 - outer.getWidth() / 2;
        y = area.getY() + area.getHeight() / 2 - outer.getHeight() / 2;
    }

    // The inner maximum keeps the upper limit from falling below the lower one. A window 2200 wide
    // on an area from 0 to 1920 would get the limit -280; it becomes 0, so the left edge stays
    // visible and the excess runs off to the right.
    x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - outer.getWidth()), x);
    y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - outer.getHeight()), y);

    // The window is positioned without its frame, so the border added above is taken into account
    // again.
    window.setTopLeftPosition (x + border.getLeft(), y + border.getTop());
}

//==============================================================================
HostedEditorWindows::HostedEditorWindows() = default;

HostedEditorWindows::~HostedEditorWindows()
{
    // Cancelled first, so no update can reach the list while it is being torn down.
    cancelPendingUpdate();
    closeAll();
}

void HostedEditorWindows::show (Window& window)
{
    window.setVisible (true);
    window.toFront (true);
}

juce::String HostedEditorWindows::open (juce::AudioProcessor& hosted, const juce::String& title,
                                        juce::Component* reference, bool* faulted)
{
    if (faulted != nullptr)
        *faulted = false;

    for (auto* existing : windows)
    {
        // This also finds a window that was closed but not yet deleted, and shows it again with
        // its old editor.
        if (&existing->hosted == &hosted)
        {
            Window::keepOnScreen (*existing, std::nullopt);
            show (*existing);
            return {};
        }
    }

    juce::AudioProcessorEditor* editor = nullptr;
    const auto guard = FaultGuard::call ([&]
    {
        editor = hosted.hasEditor() ? hosted.createEditorIfNeeded()
                                    : new juce::GenericAudioProcessorEditor (hosted);
    });

    if (guard > 0)
    {
        // Whatever it made is abandoned with the plug-in.
        if (faulted != nullptr)
            *faulted = true;

        return noWindowError;
    }

    // A null editor or another nonzero guard result fails without setting faulted, so the caller
    // can tell it from a crash.
    if (guard != 0 || editor == nullptr)
        return noWindowError;

    auto* window = windows.add (new Window (*this, hosted, title, editor));
    // A hidden or absent reference gives an empty rectangle, which keepOnScreen takes as the
    // primary display.
    const auto placement = reference != nullptr && reference->isShowing() ? reference->getScreenBounds()
                                                                          : juce::Rectangle<int>();
    Window::keepOnScreen (*window, placement);
    show (*window);

    // The frame's size is known only once the window manager framed it.
    juce::Component::SafePointer<Window> safe (window);
    juce::MessageManager::callAsync ([safe]
    {
        // The window may have been deleted or closed before this message arrives.
        if (safe != nullptr && safe->isVisible())
            Window::keepOnScreen (*safe, std::nullopt);
    });

    return {};
}

bool HostedEditorWindows::isOpen (const juce::AudioProcessor* hosted) const
{
    // A closed window stays listed until the next update, so being in the list is not enough.
    for (auto* w : windows)
        if (&w->hosted == hosted && w->isVisible())
            return true;

    return false;
}

void HostedEditorWindows::closeFor (const juce::AudioProcessor* hosted)
{
    for (int i = windows.size(); --i >= 0;)
    {
        if (&windows.getUnchecked (i)->hosted != hosted)
            continue;

        // Gives up ownership without deleting; remove would run the editor's destructor, which is
        // the plug-in's code.
        auto* abandoned = windows.removeAndReturn (i);

        // Hiding through JUCE would call into the plug-in's view again.
        if (auto* peer = abandoned->getPeer())
            unmapNativeWindow (peer->getNativeHandle());
    }
}

void HostedEditorWindows::deleteFor (const juce::AudioProcessor* hosted)
{
    for (int i = windows.size(); --i >= 0;)
        if (&windows.getUnchecked (i)->hosted == hosted)
            windows.remove (i);
}

void HostedEditorWindows::closeAll()
{
    windows.clear();
}

void HostedEditorWindows::handleAsyncUpdate()
{
    // Visibility is checked now, not at the click, so a window that open has shown again in the
    // meantime survives. Going backwards keeps the remaining indices valid after a removal.
    for (int i = windows.size(); --i >= 0;)
        if (! windows.getUnchecked (i)->isVisible())
            windows.remove (i);
}
