#include "tools/SetlistEditorComponent.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

SetlistEditorComponent::SetlistEditorComponent (SetlistManager& s, PresetLibrary& l)
    : store (s), library (l)
{
    juce::ignoreUnused (store, library);
}

void SetlistEditorComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (14.0f));
    g.drawFittedText (notBuiltText, getLocalBounds().reduced (24), juce::Justification::centred, 3);
}
