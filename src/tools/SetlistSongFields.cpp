/*
 * Fills five rows from a song and reads the edits back, leaving each change to the store to the
 * owner behind the hooks. show() loads the fields and remembers the title as displayed. Return,
 * focus loss or a preset choice then reaches commit(), which calls onCommit, and edited() merges
 * what the fields hold into a copy of the stored song. The filling flag is raised during a refill,
 * so that changes made by this block are not reported as the player's.
 */
#include "tools/SetlistSongFields.h"
#include "tools/SetlistEditorComponent.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

SetlistSongFields::SetlistSongFields (SetlistManager& s, PresetLibrary& library)
    : store (s), presetBox (library)
{
    for (auto [label, text] : { std::pair { &songLabel, "SONG" }, std::pair { &artistLabel, "ARTIST" },
                                std::pair { &presetLabel, "PRESET" }, std::pair { &moveLabel, "MOVE TO SETLIST" },
                                std::pair { &addLabel, "ADD TO SETLIST" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (headingFont (10.5f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, Palette::textSecondary);
        addAndMakeVisible (*label);
    }

    for (auto* editor : { &songEditor, &artistEditor })
    {
        ControlStyles::textField (*editor, "optional", semiBoldFont (14.0f), 12);
        editor->setColour (juce::TextEditor::backgroundColourId, Palette::panel);
        editor->setColour (juce::TextEditor::textColourId, Palette::textPrimary);
        editor->onReturnKey = [this] { commit(); };
        editor->onFocusLost = [this] { commit(); };
        addAndMakeVisible (*editor);
    }

    presetBox.onChosen = [this] { commit(); };
    addAndMakeVisible (presetBox);

    // Item ids are the setlist index + 1 because a combo box uses id 0 for nothing selected.
    // Choosing the third setlist gives id 3 and reports index 2.
    moveBox.onChange = [this]
    {
        if (! filling && moveBox.getSelectedId() > 0 && onMoveTo != nullptr)
            onMoveTo (moveBox.getSelectedId() - 1);
    };

    addBox.onChange = [this]
    {
        if (! filling && addBox.getSelectedId() > 0 && onAddTo != nullptr)
            onAddTo (addBox.getSelectedId() - 1);
    };

    for (auto* box : { &moveBox, &addBox })
    {
        box->getProperties().set (StyleProperty::nameDropdown, true);
        addAndMakeVisible (*box);
    }

    // Starts in the state without a song, with all fields disabled until the owner shows one.
    show (nullptr, -1);
}

void SetlistSongFields::commit()
{
    if (! filling && onCommit != nullptr)
        onCommit();
}

void SetlistSongFields::show (const SetlistManager::Song* song, int setlist)
{
    // The setter restores the previous value and not plain false, so the nested one in
    // refreshMoveBoxes() leaves the flag raised for the rest of this method.
    const juce::ScopedValueSetter<bool> busy (filling, true);
    refreshMoveBoxes (song, setlist);

    // Kept in its cleaned form, because edited() compares the editor's text with it to tell
    // whether the player typed a title.
    shownTitle = song != nullptr ? SetlistEditorComponent::cleanSongName (song->name) : juce::String();
    songEditor.setText (shownTitle, juce::dontSendNotification);
    artistEditor.setText (song != nullptr ? song->band : juce::String(), juce::dontSendNotification);

    // The presets as the library holds them now.
    presetBox.fill();
    presetBox.showLink (song != nullptr ? song->preset : juce::String());

    // Typing without a song would go nowhere.
    for (auto* c : std::initializer_list<juce::Component*> { &songEditor, &artistEditor, &presetBox })
        c->setEnabled (song != nullptr);
}

void SetlistSongFields::refreshMoveBoxes (const SetlistManager::Song* song, int setlist)
{
    const juce::ScopedValueSetter<bool> busy (filling, true);
    moveBox.clear (juce::dontSendNotification);
    addBox.clear (juce::dontSendNotification);

    // Membership is matched by setlist name below, so setlists that share a name count as holding
    // the song together.
    const auto holding = song != nullptr ? store.getSetlistsContaining (song->id) : juce::StringArray();
    juce::StringArray alsoIn;

    for (int i = 0; i < store.getNumSetlists(); ++i)
    {
        const auto name = store.getSetlistName (i);
        moveBox.addItem (name, i + 1);

        const auto holds = holding.contains (name);
        addBox.addItem (name, i + 1);
        // A setlist that already holds the song stays in the list but can't be chosen. Leaving it
        // out would not break the ids, yet it would hide where the song is.
        addBox.setItemEnabled (i + 1, ! holds);

        if (holds && i != setlist)
            alsoIn.addIfNotAlreadyThere (name);
    }

    // The setlist being shown is left out of this text: a song shown in "Gig" and also held by
    // "Practice" reads "Also in Practice".
    addBox.setTextWhenNothingSelected (alsoIn.isEmpty() ? juce::String ("Choose a setlist")
                                                        : "Also in " + alsoIn.joinIntoString (", "));
    moveBox.setSelectedId (song != nullptr ? setlist + 1 : 0, juce::dontSendNotification);

    moveBox.setEnabled (song != nullptr);
    addBox.setEnabled (song != nullptr);
}

SetlistManager::Song SetlistSongFields::edited (const SetlistManager::Song& stored) const
{
    // Working on a copy carries over whatever has no field here, such as the id.
    auto song = stored;
    const auto typedTitle = songEditor.getText();

    // Typing something and then restoring the shown text counts as untouched. A changed title is
    // cleaned again before it is handed back.
    if (typedTitle != shownTitle)
        song.name = SetlistEditorComponent::cleanSongName (typedTitle);

    song.band = artistEditor.getText().trim();
    song.preset = presetBox.linkFor (stored.preset);
    return song;
}

void SetlistSongFields::resized()
{
    auto area = getLocalBounds();

    for (auto [label, control] : { std::pair<juce::Label*, juce::Component*> { &songLabel, &songEditor },
                                   std::pair<juce::Label*, juce::Component*> { &artistLabel, &artistEditor },
                                   std::pair<juce::Label*, juce::Component*> { &presetLabel, &presetBox },
                                   std::pair<juce::Label*, juce::Component*> { &moveLabel, &moveBox },
                                   std::pair<juce::Label*, juce::Component*> { &addLabel, &addBox } })
    {
        // The full block needs 5 x 28 + 4 x 8 = 172 px. In a shorter one the lowest rows shrink
        // first, down to zero height.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), rowHeight));
        area.removeFromTop (juce::jmin (area.getHeight(), rowGap));
        label->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), labelWidth)));
        control->setBounds (row);
    }
}
