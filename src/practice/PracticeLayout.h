#pragma once

#include "practice/PracticeComponent.h"

// The geometry of the Practice view and what it paints itself: the compact
// panel inside the main window, the full layout with the song sidebar and the
// main panel (player, song editor, Journal or Song Explorer), the drop
// highlight, and the captions of the song editor's fields.
//
// Layout cuts rows and columns off rectangles with fixed sizes and gaps,
// never below zero, and gives hidden parts the empty rectangle. All numbers
// are in the view's own pixels; the windows scale the whole view, and the
// sidebar has its own scale on top. Message thread only.
class PracticeComponent::Layout
{
public:
    // The parts of the player whose controls it places.
    struct Player
    {
        Waveform& waveform;
        Transport& transport;
        BackingTrack& backingTrack;
    };

    // The song side's parts whose controls it places.
    struct Songs
    {
        SongList& list;
        SongEditor& editor;
    };

    // The view's own panes and buttons.
    struct Panes
    {
        juce::Component& sidebar;
        juce::Component& sidebarResizer;
        juce::Component& songExplorer;
        juce::Component& journalPage;
        juce::TextButton& journalButton;
        juce::TextButton& explorerButton;
        juce::TextButton& managerButton;
        juce::TextButton& windowModeButton;
        juce::Label& statusLabel;
    };

    Layout (PracticeComponent& owner, PracticeViewModel& model, Player player, Songs songs, Panes panes);

    // The full layout's top edge; true when it changed.
    bool setTopInset (int inset) noexcept;
    // The song editor's "PRACTICE RESOURCES" box, as last laid out.
    juce::Rectangle<int> getResourcesArea() const noexcept   { return resourcesArea; }

    // The whole layout, as resized() runs it.
    void layOut();
    void paint (juce::Graphics&);
    void paintOverChildren (juce::Graphics&);

    // The panels of the full layout.
    struct Frame
    {
        juce::Rectangle<int> sidebarPanel, mainPanel;
    };

    Frame frame() const;
    // The player's row under the waveform: the transport buttons, "Fit", the
    // steppers and their captions.
    std::vector<juce::Component*> playerRow() const;
    int editorContentWidth() const;
    int sidebarPixelWidth() const;   // 48 collapsed, else 224 x scale rounded

    // The row keeps its left part (what the columns left) for the caller.
    struct Column
    {
        juce::Component* caption;
        juce::Component* control;
        int width;
    };

    static void layoutStepperColumns (juce::Rectangle<int>& row, int captionHeight, int controlHeight, int gap,
                                      std::initializer_list<Column> columns);

private:
    void layOutCompact();
    void layOutFull();
    void layOutSidebar();
    void layOutPlayer (juce::Rectangle<int> inner, int headerHeight);
    void layOutEditor (juce::Rectangle<int> inner, int headerHeight, const Frame&);
    void layOutHeaderStatus (juce::Rectangle<int> row);
    void layOutLinkRow (juce::Rectangle<int>& box, int pitch, juce::Component& field, juce::Component* remove,
                        juce::Component* open, juce::Component& action);
    void placeFitButton();
    // The player's row without a track: nothing of it shows.
    void hidePlayerRow();
    void updateLinkCards();

    void drawGroupCaption (juce::Graphics&, const juce::String& text, const juce::Component& first,
                           const juce::Component& last, int extra) const;
    void drawResourceCaption (juce::Graphics&, const juce::String& text, const juce::Component& field, int icon) const;
    void drawFieldCaption (juce::Graphics&, const juce::String& text, const juce::Component& field) const;

    PracticeComponent& owner;
    PracticeViewModel& model;
    const Player player;
    SongList& songs;
    SongEditor& editor;
    const Panes panes;
    int topInset = 16;
    juce::Rectangle<int> resourcesArea;
};
