/*
 * Measures and arranges dialogs from the top down, and builds the confirmation alert. The width is
 * settled first, because the text's height depends on it; the fields, the final height and the
 * buttons follow from that.
 */
#include "ui/DialogHelpers.h"
#include "app/AlertLayout.h"

void layoutDialogFields (juce::AlertWindow& alert, int width)
{
    const auto buttons = getAlertButtons (alert);
    const auto buttonHeight = buttons.isEmpty() ? 0 : buttons.getFirst()->getHeight();

    // Buttons stand 12 px apart and the row keeps 36 px of margin: two 80 px buttons need 172 + 36
    // = 208 px.
    int row = 12 * juce::jmax (0, buttons.size() - 1);
    for (auto* button : buttons)
        row += button->getWidth();

    width = juce::jmax (width, row + 36);
    resizeAlertCentred (alert, width, alert.getHeight());

    juce::Array<juce::Component*> fields;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            fields.add (child);

    const auto textHeight = (int) std::ceil (createAlertTextLayout (alert, width).getHeight());
    // Height needed besides a text panel; the 48 is the sum of the fixed gaps used below, 14 + 10
    // + 24.
    const auto reserved = textHeight + buttonHeight + 54 * fields.size() + 48;
    auto y = placeAlertTextPanel (alert, textHeight + 14, reserved, 18) + 10;

    // The 16 px above each field hold its caption, which the alert paints.
    for (auto* field : fields)
    {
        // With y at 100 the caption has 100 to 116, the field 116 to 144, and the next row starts
        // at 154.
        field->setBounds (18, y + 16, width - 36, 28);
        y += 54;
    }

    resizeAlertCentred (alert, width, y + buttonHeight + 24);
    layoutAlertButtons (alert, y + 8);
}

juce::String getConfirmationButtonText (const juce::String& title)
{
    const auto trimmed = title.trim();
    // "Delete preset" gives "Delete"; a title without a space is returned whole. Without the trim,
    // a leading space would give an empty button.
    return trimmed.upToFirstOccurrenceOf (" ", false, false);
}

void showConfirmation (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent, std::function<void (int)> callback)
{
    showConfirmation (title, message, associatedComponent, std::move (callback));
}

void showConfirmation (const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent, std::function<void (int)> callback)
{
    auto* alert = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent);
    alert->addButton (getConfirmationButtonText (title), 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    layoutAlertWindow (*alert);
    keepAlertAbovePinnedWindows (*alert);

    // The callback runs for Cancel too, with 0, so callers must test the result before acting.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([callback] (int result)
                                                                       {
                                                                           if (callback)
                                                                               callback (result);
                                                                       }),
                            true);
}
