/*
 * Builds the update alert from a title, a message and optional release notes, lays it out by hand
 * and starts it modal. The text is measured first, the notes panel is placed under it, and the
 * window height and button row follow from where that panel ends. Control returns to the caller at
 * once, and the answer comes later through the callback.
 */
#include "ui/UpdatePrompt.h"
#include "app/AlertLayout.h"
#include "settings/ServiceAddresses.h"
#include "ui/DialogTextPanel.h"

namespace UpdatePrompt
{
    juce::String titleFor (const UpdateChecker::UpdateInfo& update)
    {
        return "Tonmarr " + update.version + " is available";
    }

    juce::String messageFor (const juce::String& runningVersion)
    {
        return "You have version " + runningVersion + ". Download the new version from "
             + ServiceAddresses::websiteHostName + " and install it: your presets, recordings and settings stay as they are.";
    }

    juce::AlertWindow& show (juce::Component* associated, const UpdateChecker::UpdateInfo& update,
                             const juce::String& runningVersion, std::function<void (int result)> onResult)
    {
        auto* alert = new juce::AlertWindow (titleFor (update), messageFor (runningVersion),
                                             juce::MessageBoxIconType::NoIcon, associated);

        if (update.notes.isNotEmpty())
            addDialogTextPanel (*alert, 280).addText (update.notes);

        alert->addButton ("Download", download, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("Skip This Version", skipVersion);
        alert->addButton ("Later", later, juce::KeyPress (juce::KeyPress::escapeKey));

        constexpr int width = 480;
        const auto text = (int) std::ceil (createAlertTextLayout (*alert, width).getHeight());
        const auto buttons = getAlertButtons (*alert);
        const auto buttonHeight = buttons.isEmpty() ? 0 : buttons.getFirst()->getHeight();
        // The notes take the prompt's own width, so the width comes first.
        resizeAlertCentred (*alert, width, alert->getHeight());
        // The returned y is the base for the rest: with y at 200 and buttons 28 high, the window
        // becomes 262 high and the button row is given 218, leaving 16 beneath it.
        const auto y = placeAlertTextPanel (*alert, text + 14, text + buttonHeight + 48, 20);
        resizeAlertCentred (*alert, width, y + buttonHeight + 34);
        layoutAlertButtons (*alert, y + 18);
        keepAlertAbovePinnedWindows (*alert);

        // The last argument makes JUCE delete the alert once it is dismissed, so the returned
        // reference must not be kept beyond that.
        alert->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
        {
            if (onResult != nullptr)
                onResult (result);
        }), true);

        return *alert;
    }
}
