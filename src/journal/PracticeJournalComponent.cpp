#include "journal/PracticeJournalComponent.h"
#include "journal/JournalTimerPanel.h"
#include "ui/ControlStyles.h"
#include "ui/Palette.h"
#include "ui/UiFonts.h"

PracticeJournalComponent::PracticeJournalComponent (PracticeJournal& j) : journal (j) {}

PracticeJournalComponent::~PracticeJournalComponent() = default;

void PracticeJournalComponent::setTimerPanel (JournalTimerPanel* panel)
{
    if (timerPanel != nullptr)
        removeChildComponent (timerPanel);

    timerPanel = panel;

    if (timerPanel != nullptr)
        addAndMakeVisible (timerPanel);

    resized();
}

void PracticeJournalComponent::setPracticeLibrary (PracticeLibrary* newLibrary)
{
    library = newLibrary;
    refresh();
}

void PracticeJournalComponent::refresh()
{
    repaint();
}

void PracticeJournalComponent::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());

    g.setColour (Palette::textSecondary);
    g.setFont (headingFont (12.0f, juce::Font::bold));
    g.drawText ("JOURNAL", getLocalBounds().reduced (16).removeFromTop (22), juce::Justification::centredLeft, true);

    if (journal.readError.isNotEmpty())
    {
        g.setFont (uiFont (12.0f));
        g.drawFittedText (journal.readError, getLocalBounds().reduced (16).withTrimmedTop (30).removeFromTop (40),
                          juce::Justification::centredLeft, 2);
    }
}

void PracticeJournalComponent::resized()
{
    if (timerPanel != nullptr)
        timerPanel->setBounds (getLocalBounds().reduced (16).withTrimmedTop (76));
}
