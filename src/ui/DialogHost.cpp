/*
 * Runs dialogs and delayed work for an owner component that may disappear before the answer or the
 * delay arrives. Callbacks carry copies of owner and the closing flag and test both when they run,
 * so late results are dropped silently. askForName() builds on runModal(), and post(),
 * afterDelay() and whenShowing() on guarded().
 */
#include "ui/DialogHost.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "ui/DialogFieldFocus.h"
#include "ui/DialogHelpers.h"

std::function<void()> DialogHost::guarded (std::function<void()> work) const
{
    // Captures copies instead of this, so the wrapper itself does not need the host to be alive.
    // The test is made at the call, not here.
    return [owner = owner, closing = closing, work = std::move (work)]
    {
        if (owner != nullptr && ! *closing && work != nullptr)
            work();
    };
}

std::function<bool()> DialogHost::openness() const
{
    // For code that must ask again later whether the owner is still there and not closing.
    return [owner = owner, closing = closing] { return owner != nullptr && ! *closing; };
}

void DialogHost::logNotBuilt (const juce::String& action, const juce::String& missingWindow)
{
    Diagnostics::log (action + " asked for, but there is no " + missingWindow + " yet");
}

void DialogHost::showOk (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    showOkAlert (icon, title, text, owner.getComponent(), nullptr);
}

void DialogHost::confirm (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                          std::function<void (int)> onResult)
{
    showConfirmation (icon, title, text, owner.getComponent(),
                      [owner = owner, closing = closing, onResult = std::move (onResult)] (int result)
                      {
                          if (owner != nullptr && ! *closing && onResult != nullptr)
                              onResult (result);
                      });
}

void DialogHost::runModal (juce::AlertWindow* alert, std::function<void (int, juce::AlertWindow*)> onResult)
{
    // The alert must not be null and deletes itself when dismissed. The safe pointer makes
    // onResult receive null if the alert has gone by then, so handlers check it.
    juce::Component::SafePointer<juce::AlertWindow> dialog (alert);
    keepAlertAbovePinnedWindows (*alert);

    alert->enterModalState (true, juce::ModalCallbackFunction::create (
        [owner = owner, closing = closing, dialog, onResult = std::move (onResult)] (int result)
        {
            if (owner != nullptr && ! *closing && onResult != nullptr)
                onResult (result, dialog.getComponent());
        }), true);

    // Typing goes to the first field from the moment the dialog is seen.
    focusFirstDialogField (*alert);
}

void DialogHost::askForName (const juce::String& title, const juce::String& message, const juce::String& caption,
                             const juce::String& proposal, const juce::String& confirmText, int width,
                             std::function<void (const juce::String&)> onName)
{
    auto* alert = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon, owner.getComponent());
    alert->addTextEditor ("name", proposal, caption);
    alert->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Comes after the editor and buttons are added, since the layout measures the alert's
    // children.
    layoutDialogFields (*alert, width);

    runModal (alert, [onName = std::move (onName)] (int result, juce::AlertWindow* shown)
    {
        // The name is passed on as typed, possibly empty or with spaces around it; checking it is
        // up to onName.
        if (result == 1 && shown != nullptr && onName != nullptr)
            onName (shown->getTextEditorContents ("name"));
    });

    // runModal() does not block, so the alert is still there to be set up.
    if (auto* editor = alert->getTextEditor ("name"))
    {
        // With the proposal selected, the first key typed replaces it.
        editor->selectAll();
        focusDialogField (*alert, *editor);
    }
}

void DialogHost::post (std::function<void()> work)
{
    juce::MessageManager::callAsync (guarded (std::move (work)));
}

void DialogHost::afterDelay (int milliseconds, std::function<void()> work)
{
    juce::Timer::callAfterDelay (milliseconds, guarded (std::move (work)));
}

void DialogHost::whenShowing (std::function<void()> work, int tries)
{
    // Looks every 100 ms and runs the work after the last try even if the owner is still not
    // showing: with tries 3, at 300 ms at the latest. The lambda uses this, so the host must last
    // until its owner is gone or closing is set.
    afterDelay (100, [this, work = std::move (work), tries]() mutable
    {
        if (! getOwner().isShowing() && tries > 1)
            whenShowing (std::move (work), tries - 1);
        else if (work != nullptr)
            work();
    });
}
