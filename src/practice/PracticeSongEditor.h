#pragma once

#include "practice/PracticeComponent.h"
#include "practice/PracticeLearnCard.h"
#include "practice/PracticeLinkButton.h"
#include "practice/PracticeStarRating.h"
#include "platform/Hook.h"

// The song editor ("Practice manager") and the song's own controls: the
// header's title and subtitle, the editor's fields (title, artist, setlist,
// tuning, linked preset, progress stars, notes), the song buttons (remove,
// move up and down, "DONE", the setlist button), the practice resources
// (lesson and tab links, the local PDF and the backing track, with their
// open, remove, find and choose buttons; the track's name is the transport's) and the lesson and tab cards shown
// over an empty waveform.
//
// refresh() fills every control from the selected song and sets which are
// enabled and shown; the commit handlers write typed fields back into the
// song and on to the setlists. Filling never writes back: the handlers do
// nothing while the model is filling controls. What the controls start
// elsewhere (the player, the links, the menus) goes through the actions the
// view fills in; SongEditor calls only the ones that are set. Message thread.
class PracticeComponent::SongEditor
{
public:
    struct Actions
    {
        // The player's side shows the selected song (refresh() starts with it).
        Hook<void()> refreshPlayer;
        Hook<juce::StringArray()> getPresetNames;
        // The linked preset was changed in the box (after the song took it).
        Hook<void()> linkedPresetChosen;
        Hook<void (const juce::File&)> setBackingTrack;
        Hook<void()> done;
        Hook<void()> showSetlistMenu;
        Hook<bool (const juce::String&)> openWebLink;
        // The song's saved web loops open, or a menu of them; false without any.
        Hook<bool()> openWebLoopChoice;
        Hook<void (bool lesson)> openSongLink;
        Hook<bool()> openLocalPdf;
        Hook<void()> startLinkTiming;
        // The right-click menu of a link control: 0 lesson, 1 tab, 2 PDF.
        Hook<void (int kind, juce::Component& target)> showLinkMenu;
    };

    // Dialogs and the file chooser open over the view, which is laid out again after a change.
    SongEditor (juce::Component& view, PracticeViewModel& model, SongList& songs, Actions actions);

    void refresh();
    void commitEditorFields();
    void commitTuning();
    // The linked preset box's choice goes into the song and its setlist copies.
    void commitLinkedPreset();

    // With a setlist store the setlist field gives way to the setlist button.
    void useSetlistStore();
    // The editor's controls show (the song editor open) or hide.
    void showEditorControls (bool show);
    void focusTitle();

    // The selected song's file: a backing track or a local PDF, picked in a file chooser.
    void chooseFileForSong (bool forPdf);
    void removeWebLink (bool lesson);
    void removeLocalPdf();
    // The link typed into the field opens; shows why not and is false when it cannot.
    bool checkLinkField (juce::TextEditor& field, const juce::String& name);

    //==============================================================================
    // The controls, for the view to hold and lay out.
    juce::TextEditor& getTitleEditor() noexcept         { return titleEditor; }
    juce::TextEditor& getArtistEditor() noexcept        { return artistEditor; }
    juce::TextEditor& getSetlistEditor() noexcept       { return setlistEditor; }
    juce::TextEditor& getLessonUrlEditor() noexcept     { return lessonUrlEditor; }
    juce::TextEditor& getTabUrlEditor() noexcept        { return tabUrlEditor; }
    juce::TextEditor& getNotesEditor() noexcept         { return notesEditor; }
    juce::TextEditor& getTuningEditor() noexcept        { return tuningEditor; }
    juce::ComboBox& getLinkedPresetBox() noexcept       { return linkedPresetBox; }
    StarRating& getRatingStars() noexcept               { return ratingStars; }
    juce::TextButton& getDoneButton() noexcept          { return doneButton; }
    juce::TextButton& getAddToSetlistButton() noexcept  { return addToSetlistButton; }
    juce::TextButton& getRemoveSongButton() noexcept    { return removeSongButton; }
    juce::TextButton& getMoveUpButton() noexcept        { return moveUpButton; }
    juce::TextButton& getMoveDownButton() noexcept      { return moveDownButton; }
    juce::TextButton& getChooseAudioButton() noexcept   { return chooseAudioButton; }
    juce::TextButton& getChoosePdfButton() noexcept     { return choosePdfButton; }
    LinkButton& getOpenPdfButton() noexcept             { return openPdfButton; }
    LinkButton& getOpenLessonButton() noexcept          { return openLessonButton; }
    LinkButton& getOpenTabButton() noexcept             { return openTabButton; }
    juce::TextButton& getRemoveLessonButton() noexcept  { return removeLessonButton; }
    juce::TextButton& getRemoveTabButton() noexcept     { return removeTabButton; }
    juce::TextButton& getRemovePdfButton() noexcept     { return removePdfButton; }
    juce::TextButton& getFindLessonButton() noexcept    { return findLessonButton; }
    juce::TextButton& getFindTabButton() noexcept       { return findTabButton; }
    LearnCard& getLessonCard() noexcept                 { return lessonCard; }
    LearnCard& getTabCard() noexcept                    { return tabCard; }
    juce::Label& getHeaderTitleLabel() noexcept         { return headerTitleLabel; }
    juce::Label& getHeaderSubtitleLabel() noexcept      { return headerSubtitleLabel; }
    juce::Label& getPdfLabel() noexcept                 { return pdfLabel; }

private:
    friend class PracticeViewInspector;   // tests look at the members in place

    void setUpControls();
    void connectHandlers();
    void refreshLinkControls (const PracticeSong* song);
    void updateSetlistCopies (const PracticeSong& song);

    juce::Component& view;
    PracticeViewModel& model;
    SongList& songs;
    const Actions actions;
    std::unique_ptr<juce::FileChooser> fileChooser;

    juce::TextEditor tuningEditor, titleEditor, artistEditor, setlistEditor, lessonUrlEditor, tabUrlEditor, notesEditor;
    juce::ComboBox linkedPresetBox;
    StarRating ratingStars;
    juce::TextButton doneButton { "DONE" }, addToSetlistButton { "ADD TO SETLIST" };
    juce::Label headerTitleLabel, headerSubtitleLabel;
    juce::TextButton removeSongButton { "Remove" }, moveUpButton { "Up" }, moveDownButton { "Down" },
                     chooseAudioButton { "Choose audio" }, choosePdfButton;
    LinkButton openPdfButton, openLessonButton, openTabButton;
    juce::TextButton removeLessonButton, removeTabButton, removePdfButton, findLessonButton, findTabButton;
    LearnCard lessonCard { 0 }, tabCard { 1 };
    juce::Label pdfLabel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongEditor)
};
