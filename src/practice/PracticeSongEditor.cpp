/*
 * Moves values both ways between the editor's controls and the selected song. Typing runs a commit
 * handler that writes the text into the song, passes the song on to the setlist store and marks
 * the library changed. Removing a link or picking a file changes the song first and then calls
 * refresh(), which shows the result. The methods ask the model for the selected song when they run
 * and do not keep the pointer, because it is null without a selection and songs can move inside
 * the library's vector.
 */
#include "practice/PracticeSongEditor.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeSongMenus.h"
#include "practice/SearchLinks.h"
#include "look/Palette.h"
#include "look/UiFonts.h"
#include "ui/ControlStyles.h"
#include "ui/StrumhallLookAndFeel.h"

// The actions are const once moved in, so the view has to fill them in before it builds the
// editor. Handlers are attached after the controls are set up, so nothing done during set-up can
// reach a commit handler.
PracticeComponent::SongEditor::SongEditor (juce::Component& v, PracticeViewModel& m, SongList& l, Actions a)
    : view (v), model (m), songs (l), actions (std::move (a))
{
    setUpControls();
    connectHandlers();
}

void PracticeComponent::SongEditor::setUpControls()
{
    ControlStyles::textField (tuningEditor, "Tuning", semiBoldFont (14.0f), 12);
    ControlStyles::textField (titleEditor, "Song you want to learn", semiBoldFont (14.0f), 12);
    ControlStyles::textField (artistEditor, "Artist", semiBoldFont (14.0f), 12);
    ControlStyles::textField (setlistEditor, "Practice setlist (type a name)", semiBoldFont (14.0f), 12);
    ControlStyles::textField (lessonUrlEditor, "Paste or drop YouTube URL...", uiFont (12.5f), 12);
    ControlStyles::textField (tabUrlEditor, "Paste or drop Tab URL...", uiFont (12.5f), 12);
    // Long lines wrap, and Return starts a new line in the notes instead of being reported as the
    // end of input.
    notesEditor.setMultiLine (true, true);
    notesEditor.setReturnKeyStartsNewLine (true);
    ControlStyles::textField (notesEditor, "Practice notes, goals, fingering...", uiFont (12.5f), 12);
    linkedPresetBox.getProperties().set (StyleProperty::nameDropdown, true);

    ControlStyles::label (headerTitleLabel, semiBoldFont (22.0f), Palette::textPrimary, juce::Justification::centredLeft);
    ControlStyles::label (headerSubtitleLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);

    pdfLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    pdfLabel.setJustificationType (juce::Justification::centredLeft);
    pdfLabel.setBorderSize (juce::BorderSize<int> (1, 0, 1, 5));

    using ControlStyles::describedButton;
    describedButton (removeSongButton, "recorderTrash", "Remove practice song");
    describedButton (moveUpButton, "practiceUp", "Move song up");
    describedButton (moveDownButton, "practiceDown", "Move song down");
    describedButton (chooseAudioButton, "recorderFolder", "Choose a backing track");
    describedButton (choosePdfButton, "recorderFolder", "Choose a tab or PDF");
    openPdfButton.setButtonText ("Open PDF");
    describedButton (openPdfButton, "practiceDocument", "Open linked tabs / sheet music");
    // This caption lasts until refreshLinkControls() runs: it keeps "OPEN" while the manager is
    // open and clears the text otherwise. The tab button below is treated the same way.
    openLessonButton.setButtonText ("OPEN");
    describedButton (openLessonButton, {}, "Open the saved YouTube link in your browser", false);
    openTabButton.setButtonText ("OPEN");
    describedButton (openTabButton, {}, "Open the saved tab or sheet link in your browser", false);
    describedButton (removeLessonButton, "recorderTrash", "Remove the saved YouTube link");
    describedButton (removeTabButton, "recorderTrash", "Remove the saved tab / sheet link");
    describedButton (removePdfButton, "recorderTrash", "Remove the linked tab / PDF (the file stays on your computer)");
    describedButton (findLessonButton, "practiceSearch", "Search YouTube for a lesson");
    describedButton (findTabButton, "practiceSearch", "Search Google for guitar tabs");
}

void PracticeComponent::SongEditor::connectHandlers()
{
    // Calling an empty std::function throws, so an action that was left unset is skipped and the
    // click does nothing. The handlers capture this helper by value because they outlive this
    // function.
    const auto call = [] (const std::function<void()>& action)
    {
        if (action != nullptr)
            action();
    };

    // Tuning has a commit handler of its own and is not in the shared field loop below, so typing
    // a tuning leaves the song's other fields alone.
    tuningEditor.onTextChange = [this] { commitTuning(); };

    doneButton.onClick = [this, call] { call (actions.done); };
    removeSongButton.onClick = [this]
    {
        // The id is passed on, not the pointer, because the song is deleted later, when the user
        // has answered the dialog.
        if (auto* song = model.getSelectedSong())
            songs.confirmDeleteSong (song->id);
    };
    // The step counts rows of the filtered list: -1 goes towards the top, 1 towards the bottom.
    moveUpButton.onClick = [this] { songs.moveSelectedSong (-1); };
    moveDownButton.onClick = [this] { songs.moveSelectedSong (1); };

    // One handler serves all six fields and writes them all back on a change. That is correct as
    // long as refresh() has filled them from the song that is selected now.
    for (auto* field : { &titleEditor, &artistEditor, &setlistEditor, &lessonUrlEditor, &tabUrlEditor, &notesEditor })
        field->onTextChange = [this] { commitEditorFields(); };

    // Without a setlist store the filter box takes its names from the songs, so it is rebuilt when
    // the field loses focus; doing it on each key would list half-typed names. The filter box
    // comes first because the visible songs depend on its selection.
    setlistEditor.onFocusLost = [this]
    {
        songs.rebuildSongFilterBox();
        songs.rebuildVisibleSongs();
    };

    ratingStars.onChange = [this] (int rating)
    {
        if (model.isFillingControls())
            return;

        if (auto* song = model.getSelectedSong())
        {
            song->rating = rating;
            model.markChanged();
            view.repaint();
        }
    };

    chooseAudioButton.onClick = [this] { chooseFileForSong (false); };
    choosePdfButton.onClick = [this] { chooseFileForSong (true); };
    removeLessonButton.onClick = [this] { removeWebLink (true); };
    removeTabButton.onClick = [this] { removeWebLink (false); };
    removePdfButton.onClick = [this] { removeLocalPdf(); };

    const auto openLink = [this] (const juce::String& link)
    {
        if (actions.openWebLink != nullptr)
            actions.openWebLink (link);
    };

    // The search uses the song's current title and artist. Trimming drops the space left over when
    // one of them is empty: title "Blue Sky" without an artist gives "Blue Sky guitar live tab".
    findLessonButton.onClick = [this, openLink]
    {
        if (auto* song = model.getSelectedSong())
            openLink (videoSearchAddress ((song->title + " " + song->artist).trim() + " guitar live tab"));
    };
    findTabButton.onClick = [this, openLink]
    {
        if (auto* song = model.getSelectedSong())
            openLink (webSearchAddress ((song->title + " " + song->artist).trim() + " guitar tabs"));
    };

    const auto openSongLink = [this] (bool lesson)
    {
        if (actions.openSongLink != nullptr)
            actions.openSongLink (lesson);
    };

    // Saved web loops come first, whether the manager is open or not. If that action declines, an
    // open manager opens what stands in the URL field and a closed one opens the song's own link.
    // Link timing starts here only after the field's link has really been opened.
    openLessonButton.onClick = [this, call, openSongLink]
    {
        if (actions.openWebLoopChoice != nullptr && actions.openWebLoopChoice())
            return;

        if (! model.isManagerVisible())
            openSongLink (true);
        else if (checkLinkField (lessonUrlEditor, "YouTube URL"))
            call (actions.startLinkTiming);
    };
    openTabButton.onClick = [this, call, openSongLink]
    {
        if (! model.isManagerVisible())
            openSongLink (false);
        else if (checkLinkField (tabUrlEditor, "Tab / Sheet URL"))
            call (actions.startLinkTiming);
    };
    openPdfButton.onClick = [this, call]
    {
        if (actions.openLocalPdf != nullptr && actions.openLocalPdf())
            call (actions.startLinkTiming);
    };
    // The cards skip both the saved-loop choice and the check of the URL field.
    lessonCard.onClick = [openSongLink] { openSongLink (true); };
    tabCard.onClick = [openSongLink] { openSongLink (false); };

    // Builds one right-click handler per control. The target is captured by reference, which holds
    // because the targets are members of this editor, as are the controls that keep the handlers.
    const auto linkMenu = [this] (int kind, juce::Component& target)
    {
        return [this, kind, &target] (const juce::MouseEvent&)
        {
            if (actions.showLinkMenu != nullptr)
                actions.showLinkMenu (kind, target);
        };
    };

    openLessonButton.onRightClick = linkMenu (0, openLessonButton);
    lessonCard.onRightClick = linkMenu (0, lessonCard);
    openTabButton.onRightClick = linkMenu (1, openTabButton);
    tabCard.onRightClick = linkMenu (1, tabCard);
    openPdfButton.onRightClick = linkMenu (2, openPdfButton);

    linkedPresetBox.onChange = [this] { commitLinkedPreset(); };
    addToSetlistButton.onClick = [this, call] { call (actions.showSetlistMenu); };
}

// Hides the field but keeps it in use: refresh() still fills it, while commitEditorFields() stops
// reading it once the model has a store.
void PracticeComponent::SongEditor::useSetlistStore()
{
    setlistEditor.setReadOnly (true);
    setlistEditor.setVisible (false);
    addToSetlistButton.getProperties().set (StyleProperty::dropdown, true);
    addToSetlistButton.getProperties().set (StyleProperty::nameDropdown, true);
    addToSetlistButton.setTooltip ("Setlists this song is in. Pick one to add or remove it, or create a new setlist.");
}

// The audio button and the three open buttons are missing from this list on purpose of their
// state: refresh() shows or hides them from the manager, the compact layout and the song, so call
// it as well after a switch.
void PracticeComponent::SongEditor::showEditorControls (bool show)
{
    tuningEditor.setVisible (show);

    for (auto* c : std::initializer_list<juce::Component*> {
             &removeSongButton, &moveUpButton, &moveDownButton, &titleEditor, &artistEditor, &setlistEditor,
             &lessonUrlEditor, &tabUrlEditor, &notesEditor, &linkedPresetBox, &ratingStars, &choosePdfButton,
             &findLessonButton, &findTabButton, &pdfLabel, &addToSetlistButton, &doneButton,
             &removeLessonButton, &removeTabButton, &removePdfButton })
        c->setVisible (show);

    // The loop above has just shown the setlist field along with the rest, so it is hidden again
    // when the setlist button stands in for it.
    if (model.getSetlistStore() != nullptr)
        setlistEditor.setVisible (false);
}

// Call this once the field is showing, since a hidden component cannot take the keyboard focus.
// Selecting the text lets the first key replace a title such as "New song".
void PracticeComponent::SongEditor::focusTitle()
{
    titleEditor.grabKeyboardFocus();
    titleEditor.selectAll();
}

void PracticeComponent::SongEditor::refresh()
{
    if (actions.refreshPlayer != nullptr)
        actions.refreshPlayer();

    // The guard object lives until the function returns, so it also covers the layout call at the
    // end. The text fields are still set without notification, because a TextEditor posts its
    // change message and that would arrive after the guard has gone.
    const PracticeViewModel::FillingControls filling (model);
    const auto* song = model.getSelectedSong();
    const bool has = song != nullptr;

    for (auto* c : std::initializer_list<juce::Component*> {
             &titleEditor, &artistEditor, &setlistEditor, &lessonUrlEditor, &tabUrlEditor, &notesEditor,
             &linkedPresetBox, &ratingStars, &choosePdfButton, &openLessonButton, &openTabButton,
             &findLessonButton, &findTabButton, &removeSongButton })
        c->setEnabled (has);

    titleEditor.setText (has ? song->title : juce::String(), juce::dontSendNotification);
    artistEditor.setText (has ? song->artist : juce::String(), juce::dontSendNotification);
    setlistEditor.setText (has ? song->setlist : juce::String(), juce::dontSendNotification);

    if (model.getSetlistStore() != nullptr)
    {
        const auto setlist = has ? song->setlist : juce::String();
        addToSetlistButton.setButtonText (setlist.isNotEmpty() ? setlist : juce::String ("Add to a setlist"));
        // Changing a property does not repaint a component, so the repaint below is needed for the
        // placeholder state to show.
        addToSetlistButton.getProperties().set (StyleProperty::placeholder, setlist.isEmpty());
        addToSetlistButton.repaint();
    }

    lessonUrlEditor.setText (has ? song->youtubeUrl : juce::String(), juce::dontSendNotification);
    tabUrlEditor.setText (has ? song->tabUrl : juce::String(), juce::dontSendNotification);
    notesEditor.setText (has ? song->notes : juce::String(), juce::dontSendNotification);
    tuningEditor.setText (has ? song->tuning : juce::String(), juce::dontSendNotification);
    tuningEditor.setEnabled (has);

    // Only the displayed value is limited: a stored rating of 7 shows five stars and stays 7 in
    // the song.
    const auto rating = has ? juce::jlimit (0, 5, song->rating) : 0;
    ratingStars.setRating (rating, false);

    // Id 1 means no preset and the names start at 2, since a ComboBox keeps 0 for "nothing
    // selected". With the names "Clean" and "Lead", a song linked to "Lead" selects 2 + 1 = 3.
    linkedPresetBox.clear (juce::dontSendNotification);
    linkedPresetBox.addItem ("No linked preset", 1);
    auto names = actions.getPresetNames != nullptr ? actions.getPresetNames() : juce::StringArray();

    // A linked preset that is no longer among the names is added for display. Without this
    // indexOf() would return -1, and 2 - 1 = 1 would show "No linked preset" for a song that has
    // one.
    if (has && song->preset.isNotEmpty() && ! names.contains (song->preset))
        names.add (song->preset);

    for (int i = 0; i < names.size(); ++i)
        linkedPresetBox.addItem (names[i], 2 + i);

    linkedPresetBox.setSelectedId (has && song->preset.isNotEmpty() ? 2 + names.indexOf (song->preset) : 1,
                                     juce::dontSendNotification);

    openPdfButton.setEnabled (has && song->pdf.isNotEmpty());
    removeLessonButton.setEnabled (has && song->youtubeUrl.isNotEmpty());
    removeTabButton.setEnabled (has && song->tabUrl.isNotEmpty());
    removePdfButton.setEnabled (has && song->pdf.isNotEmpty());

    // This has to follow the loop above, which enables the lesson and tab buttons for any song;
    // here the saved links get their say.
    refreshLinkControls (song);

    const bool inEditor = model.isManagerVisible();
    openPdfButton.setVisible (inEditor && ! model.isCompact());
    chooseAudioButton.setVisible (inEditor && ! model.isCompact());

    openPdfButton.setTooltip (has ? song->pdf : juce::String());
    const auto pdfName = has && song->pdf.isNotEmpty() ? juce::File (song->pdf).getFileName() : juce::String();
    pdfLabel.setText (pdfName.isNotEmpty() ? pdfName : juce::String ("No local tab / PDF linked"), juce::dontSendNotification);
    headerTitleLabel.setText (inEditor ? juce::String ("Practice Manager")
                                         : has ? song->title : juce::String ("Choose your next song"),
                                juce::dontSendNotification);
    headerSubtitleLabel.setText (inEditor ? juce::String ("Song setup and progress")
                                            : has ? song->artist
                                                  : juce::String ("Drop audio or PDF here, or open the manager to add songs."),
                                   juce::dontSendNotification);

    // Layout comes last because the calls above change which controls are visible.
    view.resized();
}

// Sets the lesson and tab controls for two situations. In the manager a button opens something
// saved, so it needs a link or, for the lesson, a web loop. Outside it any song will do, because
// without a link the button leads to a search.
void PracticeComponent::SongEditor::refreshLinkControls (const PracticeSong* song)
{
    const bool has = song != nullptr;
    const bool hasWebLoop = has && ! song->webLoops.empty();
    const bool hasLesson = has && song->youtubeUrl.isNotEmpty();
    const bool hasTabUrl = has && song->tabUrl.isNotEmpty();
    const bool hasPdf = has && song->pdf.isNotEmpty();
    const auto pdfName = hasPdf ? juce::File (song->pdf).getFileName() : juce::String();
    const bool inEditor = model.isManagerVisible();

    openLessonButton.setEnabled (inEditor ? (hasLesson || hasWebLoop) : has);
    openTabButton.setEnabled (inEditor ? hasTabUrl : has);
    openLessonButton.setComponentID (inEditor ? "" : "linkLesson");
    openTabButton.setComponentID (inEditor ? "" : "linkTab");
    openLessonButton.setButtonText (inEditor ? "OPEN" : "");
    openTabButton.setButtonText (inEditor ? "OPEN" : "");
    // A saved loop counts as a lesson link here, and a local PDF counts as a tab link.
    openLessonButton.getProperties().set (StyleProperty::hasLink, hasLesson || hasWebLoop);
    openTabButton.getProperties().set (StyleProperty::hasLink, hasTabUrl || hasPdf);
    openLessonButton.repaint();
    openTabButton.repaint();

    // In the manager the buttons need the full-size layout. Outside it they need a song with a
    // backing track; a song without audio hides them.
    const bool visible = (inEditor && ! model.isCompact()) || (! inEditor && has && song->audio.isNotEmpty());
    openLessonButton.setVisible (visible);
    openTabButton.setVisible (visible);

    // A saved loop wins over a lesson link, and the search text is left for a song with neither.
    const juce::String lessonText = hasWebLoop ? "Open your saved loop in the web looper"
                                  : hasLesson  ? "Watch the saved YouTube lesson"
                                               : "Search YouTube for a lesson on this song. The web looper opens in a second window to loop it.";
    const juce::String tabText = hasTabUrl ? (hasPdf ? "Open the saved tab link or " + pdfName : juce::String ("Open the saved tab / sheet link"))
                                           : (hasPdf ? "Open " + pdfName
                                                     : juce::String ("Search for a tab for this song, then drag the link back here (or drop a PDF) to save it."));

    openLessonButton.setTooltip (hasWebLoop ? juce::String ("Open in Web Looper")
                                   : inEditor ? juce::String ("Open the saved YouTube link in your browser") : lessonText);
    openTabButton.setTooltip (inEditor ? juce::String ("Open the saved tab or sheet link in your browser") : tabText);
    openLessonButton.setTitle (hasWebLoop ? "Open in Web Looper"
                                 : inEditor ? "Open YouTube link"
                                 : hasLesson ? "Watch lesson" : "Find a lesson");
    openTabButton.setTitle (inEditor ? "Open tab link" : (hasTabUrl || hasPdf) ? "Open tab" : "Find a tab");

    // refresh() runs after many kinds of change, so a card is repainted only if its link state or
    // one of its texts differs.
    const auto setCard = [] (LearnCard& card, bool link, const juce::String& title, const juce::String& subtitle)
    {
        if (card.hasLink == link && card.title == title && card.subtitle == subtitle)
            return;

        card.hasLink = link;
        card.title = title;
        card.subtitle = subtitle;
        card.repaint();
    };

    // The lesson card goes by the YouTube link alone, so a song with loops but no link still reads
    // "FIND A LESSON". The tab card accepts a URL or a PDF and shows the file's name when the PDF
    // is all there is.
    setCard (lessonCard, hasLesson, hasLesson ? "WATCH LESSON" : "FIND A LESSON",
             hasLesson ? "Saved YouTube link" : "Search YouTube + web looper");
    setCard (tabCard, hasTabUrl || hasPdf, (hasTabUrl || hasPdf) ? "OPEN TAB" : "FIND A TAB",
             hasTabUrl ? (hasPdf ? juce::String ("Saved link or PDF") : juce::String ("Saved tab / sheet link"))
                       : (hasPdf ? pdfName : juce::String ("Search for tabs")));
    lessonCard.setTooltip (lessonText);
    tabCard.setTooltip (tabText);
}

// The store is handed a converted song, not a reference to this one, so an edit has to be sent on
// again after it is made.
void PracticeComponent::SongEditor::updateSetlistCopies (const PracticeSong& song)
{
    if (auto* store = model.getSetlistStore())
        store->updateSong (SongMenus::toSetlistSong (song));
}

void PracticeComponent::SongEditor::commitEditorFields()
{
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    song->title = titleEditor.getText();
    song->artist = artistEditor.getText();

    // With a store the hidden field merely repeats what refresh() put there, so it must not decide
    // the song's setlist.
    if (model.getSetlistStore() == nullptr)
        song->setlist = setlistEditor.getText().trim();

    // Links and the setlist name lose the blanks around them, which pasted text often brings
    // along; title, artist and notes are kept as typed.
    song->youtubeUrl = lessonUrlEditor.getText().trim();
    song->tabUrl = tabUrlEditor.getText().trim();
    song->notes = notesEditor.getText();

    // The buttons are updated directly because refresh() would put the trimmed values back into
    // the fields during typing: after "Blues " the space would vanish before the next word.
    openLessonButton.setEnabled (song->youtubeUrl.isNotEmpty() || ! song->webLoops.empty());
    openTabButton.setEnabled (song->tabUrl.isNotEmpty());
    updateSetlistCopies (*song);
    model.markChanged();
    view.repaint();
}

void PracticeComponent::SongEditor::commitTuning()
{
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    song->tuning = tuningEditor.getText();
    updateSetlistCopies (*song);
    model.markChanged();
}

void PracticeComponent::SongEditor::commitLinkedPreset()
{
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    const auto& box = linkedPresetBox;
    // Covers id 1, "No linked preset", and id 0, nothing selected. The name is stored because the
    // ids follow list positions and are handed out anew by each refresh().
    song->preset = box.getSelectedId() <= 1 ? juce::String() : box.getText();
    updateSetlistCopies (*song);
    if (actions.linkedPresetChosen != nullptr)
        actions.linkedPresetChosen();

    model.markChanged();
}

//==============================================================================
void PracticeComponent::SongEditor::chooseFileForSong (bool forPdf)
{
    auto* song = model.getSelectedSong();

    // A PDF needs a song to hold its path. A backing track may be chosen without one, and the
    // action decides what becomes of it.
    if (forPdf && song == nullptr)
        return;

    // The chooser answers later, when the song may have moved or gone, so its id is kept for
    // comparison; an empty id stands for no selection.
    const auto songId = song != nullptr ? song->id : juce::String();
    // launchAsync() returns at once and the chooser has to stay alive until the user is done,
    // hence the member. Assigning a new one destroys the one before.
    fileChooser = std::make_unique<juce::FileChooser> (forPdf ? "Link tabs or sheet music" : "Import backing track",
                                                       juce::File(),
                                                       forPdf ? "*.pdf" : "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.m4a");

    // The editor may be destroyed while the chooser is open; the weak reference then yields null
    // and the result is dropped.
    juce::WeakReference<SongEditor> weakThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weakThis, songId, forPdf] (const juce::FileChooser& chooser)
    {
        auto* self = weakThis.get();

        if (self == nullptr)
            return;

        auto* current = self->model.getSelectedSong();

        // Drops the file if another song was selected in the meantime, so it cannot end up with
        // the wrong one. Two empty ids match, so audio picked without a selection still goes
        // through if nothing is selected now.
        if ((current != nullptr ? current->id : juce::String()) != songId)
            return;

        const auto file = chooser.getResult();

        // Cancelling yields an empty File, which ends here too.
        if (! file.existsAsFile())
            return;

        if (forPdf)
            current->pdf = file.getFullPathName();
        else if (self->actions.setBackingTrack != nullptr)
            self->actions.setBackingTrack (file);

        self->refresh();
        self->model.markChanged();
    });
}

void PracticeComponent::SongEditor::removeWebLink (bool lesson)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    // A reference to the song's own string, so clearing it changes the song. An empty link returns
    // early and does not mark the library changed. Saved web loops are untouched, so the lesson
    // button can stay enabled afterwards.
    auto& link = lesson ? song->youtubeUrl : song->tabUrl;

    if (link.isEmpty())
        return;

    link.clear();
    refresh();
    model.markChanged();
    view.resized();
}

void PracticeComponent::SongEditor::removeLocalPdf()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->pdf.isEmpty())
        return;

    // Only the stored path goes; the file itself and the song's tab URL remain.
    song->pdf.clear();
    refresh();
    model.markChanged();
    view.resized();
}

bool PracticeComponent::SongEditor::checkLinkField (juce::TextEditor& field, const juce::String& name)
{
    const auto link = field.getText().trim();

    // Letter case of the scheme does not matter, as for every other link of the view.
    if (! link.startsWithIgnoreCase ("https://") && ! link.startsWithIgnoreCase ("http://"))
    {
        model.showStatus (name + " must start with http:// or https://");
        return false;
    }

    if (actions.openWebLink == nullptr || ! actions.openWebLink (link))
    {
        model.showStatus (name + " could not be opened.");
        return false;
    }

    return true;
}
