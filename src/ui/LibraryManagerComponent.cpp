/*
 * Shows two editors in one window and switches between them with a pair of radio toggles. Clicks
 * and outside calls both end in setPage, which brings the toggles, their colours, the visible
 * editor and the window title into line with the page. Both editors exist from construction and
 * are laid out together, so a switch only changes visibility.
 */
#include "ui/LibraryManagerComponent.h"
#include "look/Palette.h"

namespace
{
    constexpr int pageToggleGroup = 42;
}

LibraryManagerComponent::LibraryManagerComponent (PresetLibrary& library, SetlistManager& setlists)
    : presetEditor (library), setlistEditor (setlists, library)
{
    for (auto [toggle, p] : { std::pair { &presetToggle, presetPage }, std::pair { &setlistToggle, setlistPage } })
    {
        toggle->setComponentID ("modeToggle");
        toggle->setClickingTogglesState (true);
        toggle->setRadioGroupId (pageToggleGroup);
        toggle->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        toggle->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        // The init-captures copy the pair's values, since a C++17 lambda cannot capture structured
        // bindings by name.
        toggle->onClick = [this, toggle = toggle, p = p]
        {
            // Switching one radio button on switches the other off, so a click from the one now
            // off must not pick its page.
            if (toggle->getToggleState())
                setPage (p);
        };
        addAndMakeVisible (*toggle);
    }

    addAndMakeVisible (presetEditor);
    addChildComponent (setlistEditor);

    setSize (680, 560);
    setPage (presetPage);
}

void LibraryManagerComponent::setPage (int p)
{
    // Any number other than setlistPage falls back to the preset page.
    page = p == setlistPage ? setlistPage : presetPage;

    // Without dontSendNotification the toggles would call onClick and enter setPage again.
    presetToggle.setToggleState (page == presetPage, juce::dontSendNotification);
    setlistToggle.setToggleState (page == setlistPage, juce::dontSendNotification);

    for (auto [toggle, own] : { std::pair { &presetToggle, presetPage }, std::pair { &setlistToggle, setlistPage } })
    {
        toggle->setColour (juce::TextButton::textColourOffId, own == page ? Palette::accent : Palette::textSecondary);
        toggle->setColour (juce::TextButton::textColourOnId, Palette::accent);
        toggle->repaint();
    }

    presetEditor.setVisible (page == presetPage);
    setlistEditor.setVisible (page == setlistPage);

    // During construction there is no window above yet, so the title is first set by a call after
    // the content is placed in one.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setName (page == setlistPage ? "Setlist Manager" : "Preset Manager");
}

void LibraryManagerComponent::showPresetPage (int presetIndex)
{
    setPage (presetPage);
    presetEditor.selectPreset (presetIndex);
}

void LibraryManagerComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void LibraryManagerComponent::resized()
{
    auto area = getLocalBounds();
    // At 680 x 560 the strip takes 40, the toggles are 20 high from y = 10, and the pages get 520.
    // The jmin and jmax calls keep sizes from going negative in a tiny window.
    const auto strip = juce::jmin (area.getHeight(), 40);
    const auto toggleHeight = juce::jmax (0, strip - 20);

    auto row = juce::Rectangle<int> (area.getX() + 16, area.getY() + 10, juce::jmax (0, area.getWidth() - 32), toggleHeight);
    presetToggle.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 64)));
    row.removeFromLeft (juce::jmin (row.getWidth(), 12));
    setlistToggle.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 72)));

    const auto pages = area.withTrimmedTop (strip);
    presetEditor.setBounds (pages);
    setlistEditor.setBounds (pages);
}
