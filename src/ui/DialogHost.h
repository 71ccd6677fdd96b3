#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

// The one way the main component's collaborators show dialogs and schedule
// work for later. Alerts are modal, asynchronous and sit over the owner; a
// dialog's result, a posted call and a delayed call run only while the owner
// still exists and has not begun closing (close()), so a collaborator may
// capture itself in them. Message thread only.
class DialogHost
{
public:
    explicit DialogHost (juce::Component& owner) : owner (&owner) {}

    juce::Component& getOwner() const noexcept         { return *owner.getComponent(); }

    // True until the owner goes or begins closing.
    bool isOpen() const noexcept                        { return owner != nullptr && ! *closing; }
    void close() noexcept                               { *closing = true; }

    //==============================================================================
    // A message box with one "OK" button.
    void showOk (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);
    void warn (const juce::String& title, const juce::String& text)   { showOk (juce::MessageBoxIconType::WarningIcon, title, text); }

    // The confirmation of the program's dialogs: onResult gets 1 for the
    // confirm button, 0 for Cancel.
    void confirm (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                  std::function<void (int result)> onResult);

    // Shows an alert the caller built and laid out, modal; onResult runs
    // before the alert deletes itself, so its fields can still be read.
    void runModal (juce::AlertWindow* alert, std::function<void (int result, juce::AlertWindow* alert)> onResult);

    // A name dialog: the question icon, one text field "name" holding the
    // proposal (all selected) under its caption, laid out at a width, the
    // confirm button (Return) and "Cancel" (Escape). onName gets the typed
    // text on the confirm button, while the owner is open.
    void askForName (const juce::String& title, const juce::String& message, const juce::String& caption,
                     const juce::String& proposal, const juce::String& confirmText, int width,
                     std::function<void (const juce::String& name)> onName);

    //==============================================================================
    // Work for later: on the next message loop pass, after a delay, or 100 ms
    // on once the owner shows (retrying every 100 ms while it does not and
    // tries remain; the last try runs anyway).
    void post (std::function<void()> work);
    void afterDelay (int milliseconds, std::function<void()> work);
    void whenShowing (std::function<void()> work, int tries);

    // The work wrapped so that it runs only while the host is open.
    std::function<void()> guarded (std::function<void()> work) const;
    // A check that stays valid after the host is gone: true while it is open.
    std::function<bool()> openness() const;

    // Windows this version does not have yet: the request is told in the log
    // rather than dropped unseen.
    static void logNotBuilt (const juce::String& action, const juce::String& missingWindow);

private:
    juce::Component::SafePointer<juce::Component> owner;
    // Shared with the wrapped work, which may outlive this host.
    std::shared_ptr<bool> closing = std::make_shared<bool> (false);

    JUCE_DECLARE_NON_COPYABLE (DialogHost)
};
