/*
 * Wraps a live SettingsComponent so that a test can step its timer, click its controls and read
 * back what it displays. Text getters return the wording at the moment of the call, while control
 * getters return references to the panel's own controls, so a click or a colour lookup acts on the
 * real thing. The wrapper owns nothing, so the panel has to outlive it.
 */
#pragma once

// The Settings panel's controls and timer, as the tests reach them.

#include "settings/SettingsComponent.h"

class SettingsComponentInspector
{
public:
    explicit SettingsComponentInspector (SettingsComponent& p) : panel (p) {}

    void tick()                          { panel.timerCallback(); }
    double engineLoad() const            { return panel.engineLoad; }
    juce::String loadValue() const       { return panel.loadValue.getText(); }
    juce::String loadDetail() const      { return panel.loadDetail.getText(); }
    juce::String updates() const         { return panel.updatesLabel.getText(); }
    juce::Label& updatesBox()            { return panel.updatesLabel; }
    juce::Label& status()                { return panel.statusLabel; }
    void openUserGuide()                 { panel.openUserGuide(); }
    juce::Label& mediaFolder()           { return panel.mediaFolderLabel; }
    juce::TextButton& changeMedia()      { return panel.changeMediaButton; }
    juce::TextButton& keysRig()          { return panel.keysRigButton; }
    juce::TextButton& autoCheck()        { return panel.autoButton; }
    juce::TextButton& checkNow()         { return panel.checkNowButton; }
    juce::Rectangle<int> loadBox() const { return panel.content.loadBox; }

    // Every text the panel shows, labels and buttons, top to bottom.
    juce::StringArray texts() const
    {
        juce::Array<juce::Component*> children;
        for (auto* child : panel.content.getChildren())
            children.add (child);

        // Sorts a copy of the child list, so the panel's own order is untouched. Stable, so
        // controls at the same height keep their child order.
        std::stable_sort (children.begin(), children.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        juce::StringArray out;

        for (auto* child : children)
        {
            // Other kinds of children are left out; hidden labels and buttons are still listed.
            if (auto* label = dynamic_cast<juce::Label*> (child))
                out.add (label->getText());
            else if (auto* button = dynamic_cast<juce::Button*> (child))
                out.add (button->getButtonText());
        }

        return out;
    }

    // Matches the whole caption among the direct children of content; the first match wins, and
    // null means there is none.
    juce::Button* button (const juce::String& text) const
    {
        for (auto* child : panel.content.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

private:
    SettingsComponent& panel;
};
