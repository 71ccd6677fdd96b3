/*
 * Builds a modal-looking card from a title, a message and optional fields, and turns keys into
 * button clicks. The constructor and addNameField set the children and flags; resized turns the
 * flags into rectangles, and paint draws the card and captions from those stored rectangles.
 * addNameField does not lay anything out itself, so it has to run before the prompt gets its
 * bounds.
 */
#include "fxplugin/TonmarrFxPrompt.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

TonmarrFxPrompt::TonmarrFxPrompt (const juce::String& titleText, const juce::String& messageText,
                                  const juce::String& confirmText, const juce::String& cancelText)
    : title (titleText), message (messageText)
{
    confirmButton.setButtonText (confirmText);
    confirmButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (confirmButton);

    cancelButton.setButtonText (cancelText);
    // Added hidden, then shown only when there is a text for it; keyPressed reads this visibility
    // to decide which button Escape clicks.
    addChildComponent (cancelButton);
    cancelButton.setVisible (cancelText.isNotEmpty());

    // Without keyboard focus keyPressed would get no keys when there is no name field.
    setWantsKeyboardFocus (true);
}

void TonmarrFxPrompt::addNameField (const juce::String& initialText, const juce::StringArray& groups,
                                    int selectedGroupIndex, int maxLength)
{
    if (maxLength > 0)
        nameEditor.setInputRestrictions (maxLength);

    nameEditor.setText (initialText, juce::dontSendNotification);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setFont (uiFont (13.5f));
    nameEditor.setIndents (8, 7);
    // A focused text editor consumes Return and Escape, so they would not reach keyPressed; these
    // callbacks pass them on to the buttons.
    nameEditor.onReturnKey = [this] { confirmButton.triggerClick(); };
    nameEditor.onEscapeKey = [this] { cancelButton.triggerClick(); };
    addAndMakeVisible (nameEditor);
    hasNameField = true;

    if (groups.isEmpty())
        return;

    hasGroupField = true;
    // Item ids start at 1 because a ComboBox reserves 0 for no selection; the selection below goes
    // by index, so index 0 is id 1.
    groupBox.addItemList (groups, 1);
    groupBox.setSelectedItemIndex (selectedGroupIndex, juce::dontSendNotification);
    addAndMakeVisible (groupBox);
}

bool TonmarrFxPrompt::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        confirmButton.triggerClick();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        (cancelButton.isVisible() ? cancelButton : confirmButton).triggerClick();
        return true;
    }

    return false;
}

void TonmarrFxPrompt::resized()
{
    messageHeight = 52;
    // Each field takes 58: caption 16, gap 4, box 30, gap 8. A group exists only together with a
    // name, hence 116 for both. The other 158 are margins, title, message and button row, so a
    // name-only card is 216 high.
    const int fields = hasGroupField ? 116 : hasNameField ? 58 : 0;
    const int cardWidth = juce::jmin (getWidth() - 32, 380);
    cardArea = juce::Rectangle<int> (cardWidth, fields + 158).withCentre (getLocalBounds().getCentre());

    auto inner = juce::Rectangle<int> (cardArea.getX() + 20, cardArea.getY() + 18,
                                       juce::jmax (0, cardArea.getWidth() - 40), cardArea.getHeight() - 18);
    // Skips title (22), gap (6) and message (52), 80 in all; paint places those texts by the same
    // numbers, so change both together.
    inner.removeFromTop (juce::jmin (messageHeight + 28, fields + 122));

    if (hasNameField)
    {
        nameLabelArea = inner.removeFromTop (16);
        inner.removeFromTop (4);
        nameEditor.setBounds (inner.removeFromTop (30));
        inner.removeFromTop (8);
    }

    if (hasGroupField)
    {
        groupLabelArea = inner.removeFromTop (16);
        inner.removeFromTop (4);
        groupBox.setBounds (inner.removeFromTop (30));
        inner.removeFromTop (8);
    }

    inner.removeFromTop (12);
    // Cut from the right, so confirm sits outermost; 18 remain below the row as the bottom margin.
    auto row = inner.removeFromTop (30);
    confirmButton.setBounds (row.removeFromRight (110));
    row.removeFromRight (8);
    cancelButton.setBounds (row.removeFromRight (100));
}

void TonmarrFxPrompt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.62f));

    const auto card = cardArea.toFloat();
    g.setColour (Palette::window);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (Palette::outline.brighter (0.2f));
    // Inset by half the line width so that the 1 pixel outline stays inside the card.
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.0f);

    const juce::Rectangle<int> titleArea (cardArea.getX() + 20, cardArea.getY() + 18, cardArea.getWidth() - 40,
                                          juce::jmin (cardArea.getHeight() - 36, 22));
    g.setColour (Palette::textPrimary);
    g.setFont (headingFont (14.0f, juce::Font::bold));
    g.drawFittedText (title, titleArea, juce::Justification::centredLeft, 1);

    const auto messageArea = titleArea.withY (titleArea.getBottom() + 6).withHeight (messageHeight);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.5f));
    // A minimum scale of 1.0 keeps the letters from being squeezed; the text wraps to at most four
    // lines.
    g.drawFittedText (message, messageArea, juce::Justification::topLeft, 4, 1.0f);

    g.setFont (headingFont (10.0f, juce::Font::bold));

    if (hasNameField)
        g.drawText ("NAME", nameLabelArea, juce::Justification::bottomLeft);

    if (hasGroupField)
        g.drawText ("GROUP", groupLabelArea, juce::Justification::bottomLeft);
}
