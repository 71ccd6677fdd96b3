#include "practice/PracticeComponent.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "audio/ExtraAudioFormats.h"
#include "platform/Launcher.h"
#include "practice/BrowserWindow.h"
#include "practice/PracticeDrops.h"
#include "practice/PracticeLayout.h"
#include "practice/PracticeLinks.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeSongEditor.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeSongMenus.h"
#include "practice/PracticeSongRow.h"
#include "practice/PracticeTransport.h"
#include "practice/PracticeWaveform.h"
#include "practice/PracticeWebLoops.h"
#include "practice/SearchLinks.h"
#include "sources/PracticePlayer.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/ToolIcons.h"
#include "look/UiFonts.h"
#include "ui/WidgetStyles.h"

#include <cmath>

namespace
{
    const char* const libraryNotSavedText = "Practice changes could not be saved. Check the profile folder.";
    const char* const journalNotSavedText = "The practice journal could not be saved. Check the profile folder.";

    // Section counts in the confirmations of a track change.
    juce::String sectionsText (size_t count)
    {
        return count == 1 ? juce::String ("its section") : "its " + juce::String ((int) count) + " sections";
    }

    juce::String songNameForMessage (const PracticeSong& song)
    {
        return song.title.trim().isNotEmpty() ? "\"" + song.title.trim() + "\"" : juce::String ("this song");
    }

    void styleButton (juce::Button& button, const juce::String& iconId, const juce::String& tooltip, bool withTitle = true)
    {
        button.setComponentID (iconId);
        button.setTooltip (tooltip);

        if (withTitle)
            button.setTitle (tooltip);
    }
}

//==============================================================================
PracticeComponent::PracticeComponent (PracticePlayer& p)
    : PracticeComponent (p, PracticeLibrary::getActiveFile(), PracticeJournal::getActiveFile())
{
}

PracticeComponent::PracticeComponent (PracticePlayer& p, const juce::File& libraryFile, const juce::File& journalFile)
    : model (libraryFile),
      player (p),
      journal (journalFile),
      waveform (std::make_unique<Waveform> (*this, model)),
      layout (std::make_unique<Layout> (*this, model)),
      transport (std::make_unique<Transport> (*this, model)),
      sections (std::make_unique<Sections> (*this, model)),
      songs (std::make_unique<SongList> (*this, model)),
      editor (std::make_unique<SongEditor> (*this, model)),
      songMenus (std::make_unique<SongMenus> (*this, model)),
      links (std::make_unique<Links> (*this, model, Links::Actions {
          [this] (const juce::String& link) { return openWebLink (link); },
          [this] { transport->startLinkTiming(); },
          [this] (bool lesson) { removeWebLink (lesson); },
          [this] { removeLocalPdf(); },
          [this]() -> juce::Component* { return tabCard.isShowing() ? static_cast<juce::Component*> (&tabCard) : &openTabButton; } })),
      webLoops (std::make_unique<WebLoops> (*this, model, WebLoops::Actions {
          [this] { reloadIfChanged(); },
          [this] { refreshEditor(); } })),
      drops (std::make_unique<Drops> (model, Drops::Actions {
          [this] (const juce::File& file) { importWebLoopFile (file); },
          [this] (const juce::String& link) { importWebLoopLink (link); },
          [this] (const juce::File& file) { setBackingTrackFromFile (file); },
          [this] { setManagerVisible (true); } }))
{
    model.addListener (this);

    openUrl = [] (const juce::URL& url)
    {
        const auto text = url.toString (true);
        return isWebPageAddress (text) && Launcher::openLink (text).isEmpty();
    };

    openUrlInNewWindow = [] (const juce::URL& url) { return openUrlInNewBrowserWindow (url); };

    openFile = [] (const juce::File& file)
    {
        return file.existsAsFile() && Launcher::openFile (file).isEmpty();
    };

    build();
}

PracticeComponent::~PracticeComponent()
{
    if (setlistManager != nullptr)
        setlistManager->removeChangeListener (this);

    timerPanel.stopAll();
    timer.stopTimer();
    player.setPlaying (false);

    // The status line goes with the view: a failure now can only be logged.
    saveChanges();

    if (model.hasUnsavedChanges() || journal.editsDirty || journal.logDirty)
        Diagnostics::log ("Practice changes could not be saved at close: "
                          + (model.getLibrary().saveError.isNotEmpty() ? model.getLibrary().saveError : juce::String ("the profile folder refused the write"))
                          + ".");

    thumbnail.removeChangeListener (this);
    model.removeListener (this);
}

//==============================================================================
void PracticeComponent::build()
{
    registerAudioFormats (formatManager);
    thumbnail.addChangeListener (this);

    addChildComponent (songExplorer);
    addChildComponent (tuningEditor);
    ControlStyles::textField (tuningEditor, "Tuning", semiBoldFont (14.0f), 12);
    tuningEditor.onTextChange = [this] { editor->commitTuning(); };

    songExplorer.onBack = [this]
    {
        model.setExplorerVisible (false);
        songExplorer.setVisible (false);
        resized();
    };

    addChildComponent (journalPage);
    journalPage.setTimerPanel (&timerPanel);
    journalPage.onJournalChanged = [this]
    {
        timerPanel.refresh();
        saveChanges();
    };
    journalPage.setPracticeLibrary (&model.getLibrary());
    timerPanel.setPracticeLibrary (&model.getLibrary());
    timerPanel.refresh();

    timerPanel.openStep = [this] (const JournalRoutine::Step& step) { openRoutineStep (step); };
    timerPanel.setBackingTrackPlaying = [this] (bool on) { setBackingTrackPlaying (on); };
    timerPanel.setMetronomeRunning = [this] (bool on) { return setMetronomeRunning != nullptr && setMetronomeRunning (on); };
    timerPanel.setTempoAndMeter = [this] (int bpm, int numerator, int denominator)
    {
        if (setTempoAndMeter != nullptr)
            setTempoAndMeter (bpm, numerator, denominator);
    };
    timerPanel.onFinished = [this]
    {
        if (onTimerFinished != nullptr)
            onTimerFinished();
    };

    journalButton.setTooltip ("Journal: your goals, the exercise timer and routines");
    journalButton.onClick = [this] { setJournalVisible (! model.isJournalVisible()); };
    sidebar.addAndMakeVisible (journalButton);
    explorerButton.onClick = [this] { toggleExplorer(); };

    setSize (1040, 580);
    setWantsKeyboardFocus (true);

    for (auto* c : std::initializer_list<juce::Component*> {
             &songListToggle, &songList, &searchEditor, &songFilterBox, &addSongButton, &removeSongButton,
             &moveUpButton, &moveDownButton, &titleEditor, &artistEditor, &setlistEditor, &lessonUrlEditor,
             &tabUrlEditor, &notesEditor, &linkedPresetBox, &ratingStars, &chooseAudioButton, &choosePdfButton,
             &openPdfButton, &openLessonButton, &openTabButton, &findLessonButton, &findTabButton,
             &removeLessonButton, &removeTabButton, &removePdfButton, waveform.get(), &playButton, &stopButton,
             &loopButton, &loopStartButton, &loopEndButton, &clearLoopButton, &tempoStepper, &keyStepper,
             &levelStepper, &addMarkerButton, &modeLabel, &statusLabel, &backingTrackLabel, &pdfLabel, &tempoLabel,
             &keyLabel, &levelLabel, &managerButton, &windowModeButton, &doneButton, &addToSetlistButton,
             &headerTitleLabel, &headerSubtitleLabel, &fitButton, &sidebarResizer })
        addAndMakeVisible (c);

    addAndMakeVisible (sidebar);
    addChildComponent (lessonCard);
    addChildComponent (tabCard);

    for (auto* c : std::initializer_list<juce::Component*> { &songListToggle, &songList, &searchEditor, &songFilterBox,
                                                             &addSongButton, &explorerButton, &managerButton, &modeLabel })
        sidebar.addAndMakeVisible (c);

    sidebarResizer.toFront (false);

    setUpTextFields();
    setUpLabels();
    setUpSteppers();
    setUpButtons();
    connectHandlers();

    applyLevel();

    setManagerVisible (false);
    transport->lastTickMs = transport->millisecondCounter();
    timer.startTimerHz (25);
}

void PracticeComponent::setUpTextFields()
{
    ControlStyles::textField (searchEditor, "Search songs", semiBoldFont (14.0f), 32);
    searchEditor.setTooltip ("Search songs or artists");
    searchEditor.setTitle ("Search songs or artists");
    searchEditor.getProperties().set (StyleProperty::searchIcon, true);

    ControlStyles::textField (titleEditor, "Song you want to learn", semiBoldFont (14.0f), 12);
    ControlStyles::textField (artistEditor, "Artist", semiBoldFont (14.0f), 12);
    ControlStyles::textField (setlistEditor, "Practice setlist (type a name)", semiBoldFont (14.0f), 12);
    ControlStyles::textField (lessonUrlEditor, "Paste or drop YouTube URL...", uiFont (12.5f), 12);
    ControlStyles::textField (tabUrlEditor, "Paste or drop Tab URL...", uiFont (12.5f), 12);
    notesEditor.setMultiLine (true, true);
    notesEditor.setReturnKeyStartsNewLine (true);
    ControlStyles::textField (notesEditor, "Practice notes, goals, fingering...", uiFont (12.5f), 12);

    songFilterBox.getProperties().set (StyleProperty::nameDropdown, true);
    linkedPresetBox.getProperties().set (StyleProperty::nameDropdown, true);
    songList.setRowHeight (44);
}

void PracticeComponent::setUpLabels()
{
    modeLabel.setText ("PRACTICE", juce::dontSendNotification);
    ControlStyles::label (modeLabel, headingFont (22.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    modeLabel.getProperties().set (StyleProperty::modeIcon, "practice");
    modeLabel.getProperties().set (StyleProperty::modeIconHeight, 28.0);

    ControlStyles::label (headerTitleLabel, semiBoldFont (22.0f), Palette::textPrimary, juce::Justification::centredLeft);
    ControlStyles::label (headerSubtitleLabel, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);
    ControlStyles::label (statusLabel, uiFont (11.5f), Palette::textSecondary, juce::Justification::centredRight);

    for (auto* label : { &backingTrackLabel, &pdfLabel })
    {
        label->setColour (juce::Label::textColourId, Palette::textSecondary);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBorderSize (juce::BorderSize<int> (1, 0, 1, 5));
    }

    const std::pair<juce::Label*, const char*> captions[] { { &tempoLabel, "TEMPO" }, { &keyLabel, "KEY" }, { &levelLabel, "LEVEL" } };

    for (const auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        ControlStyles::label (*label, headingFont (9.5f, juce::Font::bold), Palette::textSecondary, juce::Justification::centred);
    }
}

void PracticeComponent::setUpSteppers()
{
    for (auto* s : { &tempoStepper, &keyStepper, &levelStepper })
    {
        s->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::textBoxTextColourId, Palette::textPrimary);
    }

    tempoStepper.setRange (50.0, 150.0, 1.0);
    tempoStepper.setTextValueSuffix ("%");
    tempoStepper.setValue (100.0, juce::sendNotificationAsync);
    tempoStepper.setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::altModifier);
    tempoStepper.arrowStep = 5.0;
    tempoStepper.setPresetValues ({ 50, 60, 70, 75, 80, 85, 90, 95, 100, 110, 120 });
    tempoStepper.setVerticalStepper (true);
    tempoStepper.setTitle ("Tempo");
    tempoStepper.setTooltip ("Playback speed, preserving key. Up / down changes by 5%, click the value for common speeds, "
                             "drag to fine-tune, double-click for 100%.");

    keyStepper.setRange (-12.0, 12.0, 1.0);
    keyStepper.textFromValueFunction = [] (double value)
    {
        const auto semitones = juce::roundToInt (value);
        return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
    };
    keyStepper.valueFromTextFunction = [] (const juce::String& text) { return (double) text.getIntValue(); };
    keyStepper.setValue (0.0, juce::dontSendNotification);
    keyStepper.updateText();
    keyStepper.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    keyStepper.arrowStep = 1.0;
    keyStepper.setPresetValues ({ -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6 });
    keyStepper.setVerticalStepper (true);
    keyStepper.setTitle ("Key");
    keyStepper.setTooltip ("Transpose the backing track in semitones, preserving tempo. Up / down changes by one semitone, "
                           "click the value for a list, double-click for 0.");

    levelStepper.setRange (-48.0, 6.0, 0.1);
    levelStepper.setSkewFactorFromMidPoint (-3.0);
    levelStepper.setTextValueSuffix (" dB");
    levelStepper.setValue (-3.0, juce::sendNotificationAsync);
    levelStepper.setDoubleClickReturnValue (true, -3.0, juce::ModifierKeys::altModifier);
    levelStepper.getProperties().set (StyleProperty::stepper, false);
    levelStepper.getProperties().set (StyleProperty::valueBar, true);
    levelStepper.setTitle ("Level");
    levelStepper.setTooltip ("Backing-track level. Drag to change; double-click for -3 dB.");
}

void PracticeComponent::setUpButtons()
{
    styleButton (managerButton, "toolSettings", "Open Practice Manager");
    styleButton (windowModeButton, "toolWindowToggle", {}, false);
    styleButton (songListToggle, "setlistExpand", "Hide song list");
    songListToggle.getProperties().set (StyleProperty::horizontalSidebar, true);
    songListToggle.setClickingTogglesState (true);
    songListToggle.setToggleState (true, juce::dontSendNotification);

    styleButton (addSongButton, "controlIncrease", "Add practice entry");
    styleButton (removeSongButton, "recorderTrash", "Remove practice song");
    styleButton (moveUpButton, "practiceUp", "Move song up");
    styleButton (moveDownButton, "practiceDown", "Move song down");
    styleButton (chooseAudioButton, "recorderFolder", "Choose a backing track");
    styleButton (choosePdfButton, "recorderFolder", "Choose a tab or PDF");
    openPdfButton.setButtonText ("Open PDF");
    styleButton (openPdfButton, "practiceDocument", "Open linked tabs / sheet music");
    openLessonButton.setButtonText ("OPEN");
    styleButton (openLessonButton, {}, "Open the saved YouTube link in your browser", false);
    openTabButton.setButtonText ("OPEN");
    styleButton (openTabButton, {}, "Open the saved tab or sheet link in your browser", false);
    styleButton (removeLessonButton, "recorderTrash", "Remove the saved YouTube link");
    styleButton (removeTabButton, "recorderTrash", "Remove the saved tab / sheet link");
    styleButton (removePdfButton, "recorderTrash", "Remove the linked tab / PDF (the file stays on your computer)");
    styleButton (findLessonButton, "practiceSearch", "Search YouTube for a lesson");
    styleButton (findTabButton, "practiceSearch", "Search Google for guitar tabs");

    styleButton (playButton, "recorderPlay", "Play / pause");
    playButton.getProperties().set ("shortcutAction", (int) ShortcutManager::play);
    styleButton (stopButton, "riffStop", "Stop");
    stopButton.getProperties().set ("shortcutAction", (int) ShortcutManager::stop);
    styleButton (loopButton, "recorderLoop", "Enable or disable the saved A/B loop range (keeps both markers)");
    loopButton.getProperties().set ("shortcutAction", (int) ShortcutManager::loop);
    loopButton.getProperties().set (StyleProperty::practiceLoop, true);
    loopButton.setClickingTogglesState (true);
    styleButton (loopStartButton, {}, "Set loop start at the waveform cursor, or playhead if none is selected", false);
    styleButton (loopEndButton, {}, "Set loop end at the waveform cursor, or playhead if none is selected", false);
    styleButton (clearLoopButton, {}, "Clear the A/B range and turn looping off", false);

    for (auto* b : { &loopStartButton, &loopEndButton, &clearLoopButton })
        b->getProperties().set (StyleProperty::practiceLoopText, true);

    for (auto* b : { &loopButton, &loopStartButton, &loopEndButton, &clearLoopButton })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffd166));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd166));
    }

    styleButton (addMarkerButton, "practiceMarker",
                 "Add section marker at the waveform cursor (or the playhead). Double-click the waveform to add one too; "
                 "right-click a marker to name it or assign a scene.");
    styleButton (fitButton, "practiceFit",
                 "Fit view: show the whole track. Mouse wheel zooms; Shift + wheel or the bottom view bar pans.", false);
    fitButton.setTitle ("Fit the whole track in the waveform");

    for (auto* b : { &playButton, &stopButton, &loopButton, &loopStartButton, &loopEndButton, &clearLoopButton,
                     &addMarkerButton, &fitButton })
        b->setTriggeredOnMouseDown (true);

    getProperties().set ("keyHintRoot", true);
    waveform->setTitle ("Backing track waveform");
    waveform->setTooltip ("Drag A or B to trim the loop. Drag section labels or lines to move markers. Right-click a marker "
                          "for scenes or deletion. Drag elsewhere to loop; double-click to add or rename a marker. Drop a "
                          "YouTube or tab link here to save it as the lesson or tab link, or drop audio or a PDF.");
}

void PracticeComponent::connectHandlers()
{
    songListToggle.onClick = [this]
    {
        model.setSongListCollapsed (! model.isSongListCollapsed());
        model.getLibrary().listCollapsed = model.isSongListCollapsed();
        model.markChanged();
        updateSongListToggle();
    };

    addSongButton.onClick = [this] { addNewSong(); };
    searchEditor.onTextChange = [this] { songs->rebuildVisibleSongs(); };
    songFilterBox.onChange = [this]
    {
        if (! updatingEditor)
            songs->rebuildVisibleSongs();
    };
    managerButton.onClick = [this] { setManagerVisible (! model.isManagerVisible()); };
    windowModeButton.onClick = [this]
    {
        const auto& hook = model.isCompact() ? onOpenFullWindow : onReturnToCompact;

        if (hook != nullptr)
            hook();
    };

    doneButton.onClick = [this]
    {
        if (managerOpenedFromCompact && onManagerDone != nullptr)
            onManagerDone();
        else
            setManagerVisible (false);
    };
    removeSongButton.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
            songs->confirmDeleteSong (song->id);
    };
    moveUpButton.onClick = [this] { songs->moveSelectedSong (-1); };
    moveDownButton.onClick = [this] { songs->moveSelectedSong (1); };

    for (auto* field : { &titleEditor, &artistEditor, &setlistEditor, &lessonUrlEditor, &tabUrlEditor, &notesEditor })
        field->onTextChange = [this] { editor->commitEditorFields(); };

    setlistEditor.onFocusLost = [this]
    {
        songs->rebuildSongFilterBox();
        songs->rebuildVisibleSongs();
    };

    ratingStars.onChange = [this] (int rating)
    {
        if (updatingEditor)
            return;

        if (auto* song = model.getSelectedSong())
        {
            song->rating = rating;
            model.markChanged();
            repaint();
        }
    };

    chooseAudioButton.onClick = [this] { chooseFileForSong (false); };
    choosePdfButton.onClick = [this] { chooseFileForSong (true); };
    removeLessonButton.onClick = [this] { removeWebLink (true); };
    removeTabButton.onClick = [this] { removeWebLink (false); };
    removePdfButton.onClick = [this] { removeLocalPdf(); };

    findLessonButton.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
            openWebLink (videoSearchAddress ((song->title + " " + song->artist).trim() + " guitar live tab"));
    };
    findTabButton.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
            openWebLink (webSearchAddress ((song->title + " " + song->artist).trim() + " guitar tabs"));
    };

    openLessonButton.onClick = [this]
    {
        if (openWebLoopChoice())
            return;

        if (! model.isManagerVisible())
            links->openSongLink (true);
        else if (checkLinkField (lessonUrlEditor, "YouTube URL"))
            transport->startLinkTiming();
    };
    openTabButton.onClick = [this]
    {
        if (! model.isManagerVisible())
            links->openSongLink (false);
        else if (checkLinkField (tabUrlEditor, "Tab / Sheet URL"))
            transport->startLinkTiming();
    };
    openPdfButton.onClick = [this]
    {
        if (links->openLocalPdf())
            transport->startLinkTiming();
    };
    lessonCard.onClick = [this] { links->openSongLink (true); };
    tabCard.onClick = [this] { links->openSongLink (false); };

    openLessonButton.onRightClick = [this] (const juce::MouseEvent&) { links->showLinkMenu (0, openLessonButton); };
    lessonCard.onRightClick = [this] (const juce::MouseEvent&) { links->showLinkMenu (0, lessonCard); };
    openTabButton.onRightClick = [this] (const juce::MouseEvent&) { links->showLinkMenu (1, openTabButton); };
    tabCard.onRightClick = [this] (const juce::MouseEvent&) { links->showLinkMenu (1, tabCard); };
    openPdfButton.onRightClick = [this] (const juce::MouseEvent&) { links->showLinkMenu (2, openPdfButton); };

    linkedPresetBox.onChange = [this] { songMenus->onLinkedPresetChanged(); };
    addToSetlistButton.onClick = [this] { songMenus->showSetlistMenu(); };
    songExplorer.onAddToSetlist = [this] (const LearningSong& entry) { addCatalogSongToSetlist (entry); };

    playButton.onClick = [this] { togglePlayPause(); };
    stopButton.onClick = [this] { stopPlayback(); };
    loopButton.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
        {
            song->looping = loopButton.getToggleState();
            transport->applyLoopToPlayer();
        }
    };

    // The time the A, B and marker buttons act at: the cursor, else the playhead.
    const auto cursorOrPlayhead = [this]
    {
        return waveform->cursorSeconds >= 0.0 ? waveform->cursorSeconds : player.getPositionSeconds();
    };

    loopStartButton.onClick = [this, cursorOrPlayhead]
    {
        if (auto* song = model.getSelectedSong())
        {
            const auto t = cursorOrPlayhead();
            song->loopA = t;

            if (t >= song->loopB)
                song->loopB = player.getDurationSeconds();

            transport->applyLoopToPlayer();
        }
    };
    loopEndButton.onClick = [this, cursorOrPlayhead]
    {
        if (auto* song = model.getSelectedSong())
        {
            const auto t = cursorOrPlayhead();
            song->loopB = t;

            if (t <= song->loopA)
                song->loopA = 0.0;

            transport->applyLoopToPlayer();
        }
    };
    clearLoopButton.onClick = [this]
    {
        if (auto* song = model.getSelectedSong())
        {
            song->looping = false;
            song->loopA = song->loopB = 0.0;
            transport->applyLoopToPlayer();
        }
    };
    addMarkerButton.onClick = [this, cursorOrPlayhead]
    {
        auto* song = model.getSelectedSong();

        if (song != nullptr && song->audio.isNotEmpty() && ! player.isLoading() && player.getDurationSeconds() > 0.0)
            sections->addSectionAt (cursorOrPlayhead());
    };
    fitButton.onClick = [this]
    {
        waveform->zoom = 1.0;
        waveform->viewStart = 0.0;
        waveform->updateScrollBar();
        waveform->repaint();
    };

    for (auto* s : { &tempoStepper, &keyStepper })
    {
        s->onDragStart = [this] { stepperDragging = true; };
        s->onDragEnd = [this]
        {
            stepperDragging = false;
            scheduleTempoKeyApply();
        };
        s->onValueChange = [this]
        {
            if (! stepperDragging)
                scheduleTempoKeyApply();
        };
    }

    levelStepper.onValueChange = [this] { applyLevel(); };
}

//==============================================================================
juce::String PracticeComponent::getLoadedSongId() const
{
    return transport->loadedSongId;
}

void PracticeComponent::selectedSongEdited()
{
    refreshEditor();
    resized();
}

void PracticeComponent::songsChanged()
{
    refreshEditor();
}

void PracticeComponent::statusShown (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void PracticeComponent::dropHoverChanged()
{
    repaint();
}

//==============================================================================
// Modes and panes

void PracticeComponent::setCompactMode (bool compact)
{
    if (compact == model.isCompact())
        return;

    model.setCompact (compact);
    managerOpenedFromCompact = false;

    if (compact)
    {
        if (model.isManagerVisible())
            setManagerVisible (false);

        model.setExplorerVisible (false);
        songExplorer.setVisible (false);
        setJournalVisible (false);
        timerPanel.stopAll();
    }

    if (compact)
        addAndMakeVisible (managerButton);
    else
        sidebar.addAndMakeVisible (managerButton);

    setOpaque (! compact);
    sidebar.setVisible (! compact);

    if (! compact && ! model.isSongListCollapsed())
    {
        sidebarResizer.setVisible (true);
        managerButton.setVisible (false);
    }
    else
    {
        sidebarResizer.setVisible (false);
        managerButton.setVisible (compact || model.isSongListCollapsed());
    }

    windowModeButton.getProperties().set (StyleProperty::glyph, compact ? 59200 : 59199);
    const auto modeText = compact ? "Open full Practice window" : "Return to compact Practice panel";
    windowModeButton.setTooltip (modeText);
    windowModeButton.setTitle (modeText);

    refreshEditor();
    waveform->invalidateCache();
    resized();
    repaint();
}

void PracticeComponent::setTopInset (std::optional<int> inset)
{
    const auto value = inset.value_or (16);

    if (value == topInset)
        return;

    topInset = value;
    resized();
    repaint();
}

void PracticeComponent::setManagerVisible (bool show)
{
    if (show && model.isCompact())
    {
        if (onOpenFullWindowWithManager != nullptr)
        {
            onOpenFullWindowWithManager();
            managerOpenedFromCompact = true;
            return;
        }
    }

    if (show && model.isJournalVisible())
        setJournalVisible (false);

    model.setExplorerVisible (false);
    songExplorer.setVisible (false);
    tuningEditor.setVisible (show);
    model.setManagerVisible (show);

    for (auto* c : std::initializer_list<juce::Component*> {
             &removeSongButton, &moveUpButton, &moveDownButton, &titleEditor, &artistEditor, &setlistEditor,
             &lessonUrlEditor, &tabUrlEditor, &notesEditor, &linkedPresetBox, &ratingStars, &choosePdfButton,
             &findLessonButton, &findTabButton, &pdfLabel, &addToSetlistButton, &doneButton, &backingTrackLabel,
             &removeLessonButton, &removeTabButton, &removePdfButton })
        c->setVisible (show);

    if (setlistManager != nullptr)
        setlistEditor.setVisible (false);

    for (auto* c : std::initializer_list<juce::Component*> {
             waveform.get(), &playButton, &stopButton, &loopButton, &loopStartButton, &loopEndButton, &clearLoopButton,
             &tempoStepper, &keyStepper, &levelStepper, &tempoLabel, &keyLabel, &levelLabel, &addMarkerButton, &fitButton })
        c->setVisible (! show);

    managerButton.setVisible (model.isCompact() || model.isSongListCollapsed());
    addSongButton.setVisible (true);
    managerButton.getProperties().set (StyleProperty::glow, show);
    managerButton.repaint();

    if (! show)
        reloadIfChanged();

    refreshEditor();
    updateSongListToggle();
}

void PracticeComponent::setJournalVisible (bool show)
{
    if (model.isCompact())
        show = false;

    if (show)
    {
        if (model.isManagerVisible())
            setManagerVisible (false);

        model.setExplorerVisible (false);
        songExplorer.setVisible (false);
    }

    model.setJournalVisible (show);
    journalPage.setVisible (show);
    journalButton.getProperties().set (StyleProperty::glow, show);
    journalButton.repaint();
    resized();
    repaint();

    if (show)
    {
        journalPage.refresh();
        journalPage.toFront (false);
    }
}

void PracticeComponent::toggleExplorer()
{
    if (model.isJournalVisible())
        setJournalVisible (false);

    model.setExplorerVisible (! model.isExplorerVisible());
    songExplorer.setVisible (model.isExplorerVisible());

    if (model.isExplorerVisible())
        songExplorer.toFront (false);

    resized();
}

void PracticeComponent::updateSongListToggle()
{
    songListToggle.setToggleState (! model.isSongListCollapsed(), juce::dontSendNotification);
    const auto text = model.isSongListCollapsed() ? "Show song list" : "Hide song list";
    songListToggle.setTooltip (text);
    songListToggle.setTitle (text);

    modeLabel.setVisible (true);
    searchEditor.setVisible (! model.isSongListCollapsed());
    songFilterBox.setVisible (! model.isSongListCollapsed());
    songList.setVisible (! model.isSongListCollapsed());

    managerButton.setVisible (model.isCompact() || model.isSongListCollapsed());
    sidebar.setVisible (! model.isCompact());
    sidebarResizer.setVisible (! model.isCompact() && ! model.isSongListCollapsed());

    resized();
    repaint();
}

void PracticeComponent::visibilityChanged()
{
    if (isShowing())
    {
        syncWithSetlists();
        refreshEditor();
    }
    else if (! isVisible())
    {
        if (! movingBetweenWindows && onManagerDone == nullptr)
            player.setPlaying (false);

        saveChanges();
    }
}

bool PracticeComponent::keyPressed (const juce::KeyPress& key)
{
    if (ShortcutManager::isTextEntryFocused())
        return false;

    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        if (isCurrentlyBlockedByAnotherModalComponent())
            return false;

        if (auto* song = model.getSelectedSong())
        {
            songs->confirmDeleteSong (song->id);
            return true;
        }

        return false;
    }

    const auto action = ShortcutManager::actionForKey (key);

    if (action == ShortcutManager::play)
    {
        togglePlayPause();
        return true;
    }

    if (action == ShortcutManager::stop)
    {
        stopPlayback();
        return true;
    }

    if (action != ShortcutManager::noAction && performAction != nullptr)
        return performAction ((ShortcutManager::Action) action);

    return false;
}

//==============================================================================
// Sidebar grip

PracticeComponent::SidebarResizer::SidebarResizer (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

float PracticeComponent::SidebarResizer::scaleForDrag (float startScale, int dx, int dy, int ownerWidth)
{
    const auto wanted = (float) (dx + dy) / 360.0f + startScale;

    if (wanted < 0.85f)
        return 0.85f;

    const auto limit = juce::jlimit (0.85f, 1.5f, (float) (ownerWidth - 600) / 224.0f);
    return juce::jmin (limit, wanted);
}

void PracticeComponent::SidebarResizer::paint (juce::Graphics& g)
{
    if (dynamic_cast<StrumhallLookAndFeel*> (&getLookAndFeel()) != nullptr)
        drawResizeGrip (g, getLocalBounds().toFloat(), hovered, dragging);
    else
        getLookAndFeel().drawCornerResizer (g, getWidth(), getHeight(), hovered, dragging);
}

void PracticeComponent::SidebarResizer::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDown (const juce::MouseEvent&)
{
    dragStartScale = model.getSidebarScale();
    dragging = true;
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto scale = scaleForDrag (dragStartScale, e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY(),
                                     owner.getWidth());
    model.setSidebarScale (scale);
    model.getLibrary().sidebarScale = scale;
    model.markChanged();
    owner.resized();
    owner.repaint();
}

void PracticeComponent::SidebarResizer::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    owner.saveChanges();
    repaint();
}

void PracticeComponent::SidebarResizer::mouseDoubleClick (const juce::MouseEvent&)
{
    dragging = false;
    model.setSidebarScale (1.0f);
    model.getLibrary().sidebarScale = 1.0;
    model.markChanged();
    owner.saveChanges();
    owner.resized();
    owner.repaint();
}

//==============================================================================
// Stars, cards and link buttons

PracticeComponent::StarRating::StarRating()
{
    setWantsKeyboardFocus (true);
    setTitle ("Song progress, out of five stars");
    setTooltip ("Rate your progress from 1 to 5 stars. Click the current rating to clear; use arrow keys to adjust.");
}

void PracticeComponent::StarRating::setRating (int value, bool notify)
{
    rating = juce::jlimit (0, 5, value);
    setDescription (juce::String (rating) + " out of 5 stars");
    repaint();

    if (notify && onChange != nullptr)
        onChange (rating);
}

void PracticeComponent::StarRating::drawStars (juce::Graphics& g, juce::Rectangle<float> area, int count)
{
    const auto cell = area.getWidth() / 5.0f;
    const auto outer = juce::jmin (area.getHeight() * 0.43f, cell * 0.37f);
    const auto inner = outer * 0.45f;

    for (int i = 0; i < 5; ++i)
    {
        juce::Path star;
        star.addStar ({ area.getX() + ((float) i + 0.5f) * cell, area.getY() + area.getHeight() * 0.5f }, 5, inner, outer);

        if (i < count)
        {
            g.setColour (Palette::accent);
            g.fillPath (star);
        }
        else
        {
            g.setColour (Palette::textSecondary.withAlpha (0.45f));
            g.strokePath (star, juce::PathStrokeType (1.1f));
        }
    }
}

void PracticeComponent::StarRating::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;

    const auto w = getWidth() < 2 ? 1 : getWidth();
    const auto star = juce::jlimit (1, 5, 1 + (int) std::floor (5.0 * e.position.x / (double) w));
    setRating (star == rating ? 0 : star, true);
}

bool PracticeComponent::StarRating::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        setRating (rating - 1, true);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        setRating (rating + 1, true);
    else if (key.getTextCharacter() >= '0' && key.getTextCharacter() <= '5' && ! key.getModifiers().isCommandDown())
        setRating ((int) (key.getTextCharacter() - '0'), true);
    else
        return false;

    return true;
}

void PracticeComponent::StarRating::paint (juce::Graphics& g)
{
    drawStars (g, getLocalBounds().toFloat().reduced (2.0f), rating);

    if (hasKeyboardFocus (true))
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 4.0f, 1.0f);
    }
}

PracticeComponent::LearnCard::LearnCard (int k) : juce::Button (k == 0 ? "Video lesson" : "Tab"), kind (k) {}

void PracticeComponent::LearnCard::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    juce::Button::mouseDown (e);
}

void PracticeComponent::LearnCard::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::Button::mouseUp (e);
}

void PracticeComponent::LearnCard::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Palette::window.brighter (down ? 0.14f : highlighted ? 0.08f : 0.03f));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (highlighted ? Palette::accent.withAlpha (0.65f) : Palette::outline);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

    const bool compact = getHeight() < 52;
    const int m = juce::jmax (0, getWidth() - 32 + (compact ? 12 : 0));
    const int v = compact ? 18 : 28;
    const int iconColumn = juce::jmin (m, v);
    const int gap = juce::jmin (m - iconColumn, compact ? 8 : 14);
    const int left = compact ? 10 : 16;
    const juce::Rectangle<float> icon ((float) (left + (iconColumn - v) / 2), (float) ((getHeight() - v) / 2), (float) v, (float) v);

    if (kind == 1)
    {
        g.setColour (Palette::accent);
        paintToolIcon (g, 21, icon.expanded (1.0f));
    }
    else
    {
        drawPlayBadge (g, icon, Palette::red);
    }

    const int textX = left + iconColumn + gap;
    const int textW = m - iconColumn - gap;
    g.setColour (isEnabled() ? Palette::textPrimary : Palette::textSecondary);
    g.setFont (uiFont (14.0f, juce::Font::bold));

    if (compact)
    {
        g.drawFittedText (title, textX, 0, textW, getHeight(), juce::Justification::centredLeft, 1);
        return;
    }

    const int top = (getHeight() - 38) / 2;
    g.drawFittedText (title, textX, top, textW, 20, juce::Justification::centredLeft, 1);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.0f));
    g.drawText (subtitle, textX, top + 20, textW, 18, juce::Justification::centredLeft, true);
}

void PracticeComponent::LinkButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onRightClick != nullptr)
            onRightClick (e);

        return;
    }

    juce::TextButton::mouseDown (e);
}

void PracticeComponent::LinkButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}

//==============================================================================
// What the controls do

void PracticeComponent::addNewSong()
{
    PracticeSong song;
    song.title = "New song";

    if (songFilterBox.getSelectedId() >= SongList::firstSetlistId)
        song.setlist = songFilterBox.getText();

    model.getSongs().push_back (song);
    selectSong ((int) model.getSongs().size() - 1);

    if (setlistManager != nullptr && song.setlist.isNotEmpty())
    {
        auto index = setlistManager->indexOfSetlist (song.setlist);

        if (index < 0)
            index = setlistManager->addSetlist (song.setlist);

        if (index >= 0)
        {
            setlistManager->addSong (index, { song.artist, song.title, song.preset, song.id, song.tuning, song.catalogId });
            syncWithSetlists();
        }
    }

    setManagerVisible (true);
    titleEditor.grabKeyboardFocus();
    titleEditor.selectAll();
    model.markChanged();
}

void PracticeComponent::chooseFileForSong (bool forPdf)
{
    auto* song = model.getSelectedSong();

    if (forPdf && song == nullptr)
        return;

    const auto songId = song != nullptr ? song->id : juce::String();
    fileChooser = std::make_unique<juce::FileChooser> (forPdf ? "Link tabs or sheet music" : "Import backing track",
                                                       juce::File(),
                                                       forPdf ? "*.pdf" : "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.m4a");

    juce::WeakReference<PracticeComponent> weakThis (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weakThis, songId, forPdf] (const juce::FileChooser& chooser)
    {
        auto* self = weakThis.get();

        if (self == nullptr)
            return;

        auto* current = self->model.getSelectedSong();

        if ((current != nullptr ? current->id : juce::String()) != songId)
            return;

        const auto file = chooser.getResult();

        if (! file.existsAsFile())
            return;

        if (forPdf)
            current->pdf = file.getFullPathName();
        else
            self->setBackingTrackFromFile (file);

        self->refreshEditor();
        self->model.markChanged();
    });
}

void PracticeComponent::setBackingTrackFromFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    auto* song = model.getSelectedSong();

    if (song == nullptr)
    {
        PracticeSong fresh;
        fresh.title = file.getFileNameWithoutExtension();
        fresh.audio = file.getFullPathName();
        model.addSongs ({ fresh });
        model.markChanged();
        return;
    }

    const auto path = file.getFullPathName();

    const auto apply = [this, path] (PracticeSong& s)
    {
        const bool changed = s.audio != path;
        s.audio = path;
        s.position = 0.0;

        if (changed)
        {
            s.sections.clear();
            s.loopA = s.loopB = 0.0;
            s.looping = false;
            s.viewZoom = 1.0;
            s.viewStart = 0.0;
            transport->currentSection = -1;
            selectedSection = -1;
        }

        refreshEditor();

        if (! model.isManagerVisible())
            transport->loadSelectedSong (false);

        model.markChanged();
        resized();
    };

    // The sections belong to the old track: ask before they go with it.
    if (song->audio != path && ! song->sections.empty())
    {
        const auto songId = song->id;
        juce::WeakReference<PracticeComponent> weakThis (this);
        showConfirmation (juce::MessageBoxIconType::NoIcon, "Replace Backing Track",
                          "Replace the backing track of " + songNameForMessage (*song) + "? "
                              + sectionsText (song->sections.size()).substring (0, 1).toUpperCase()
                              + sectionsText (song->sections.size()).substring (1)
                              + " belong to the old track and will be removed.",
                          this, [weakThis, songId, apply] (int result)
                          {
                              if (result != 1 || weakThis == nullptr)
                                  return;

                              if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
                                  apply (*s);
                          });
        return;
    }

    apply (*song);
}

void PracticeComponent::removeBackingTrack()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->audio.isEmpty())
        return;

    const auto remove = [this] (PracticeSong& s)
    {
        player.setPlaying (false);
        s.audio.clear();
        s.position = s.loopA = s.loopB = s.viewStart = 0.0;
        s.viewZoom = 1.0;
        s.looping = false;
        s.sections.clear();
        selectedSection = -1;
        transport->loadSelectedSong (false);
        refreshEditor();
        model.markChanged();
        resized();
    };

    if (song->sections.empty())
    {
        remove (*song);
        return;
    }

    const auto songId = song->id;
    juce::WeakReference<PracticeComponent> weakThis (this);
    showConfirmation (juce::MessageBoxIconType::NoIcon, "Remove Backing Track",
                      "Remove the backing track and " + sectionsText (song->sections.size()) + " from "
                          + songNameForMessage (*song) + "? The sections belong to the track. The audio file stays on your computer.",
                      this, [weakThis, songId, remove] (int result)
                      {
                          if (result != 1 || weakThis == nullptr)
                              return;

                          if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
                              remove (*s);
                      });
}

void PracticeComponent::removeWebLink (bool lesson)
{
    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    auto& link = lesson ? song->youtubeUrl : song->tabUrl;

    if (link.isEmpty())
        return;

    link.clear();
    refreshEditor();
    model.markChanged();
    resized();
}

void PracticeComponent::removeLocalPdf()
{
    auto* song = model.getSelectedSong();

    if (song == nullptr || song->pdf.isEmpty())
        return;

    song->pdf.clear();
    refreshEditor();
    model.markChanged();
    resized();
}

void PracticeComponent::scheduleTempoKeyApply()
{
    const auto* song = model.getSelectedSong();

    if (updatingEditor || song == nullptr)
        return;

    if (std::abs (tempoStepper.getValue() / 100.0 - song->speed) <= 1.0e-6 && (int) keyStepper.getValue() == song->key)
    {
        transport->tempoKeyApplyDueMs = 0;
        return;
    }

    auto due = transport->millisecondCounter() + 350;
    transport->tempoKeyApplyDueMs = due <= 1 ? 1 : due;
}

bool PracticeComponent::openWebLink (const juce::String& text)
{
    const auto link = text.trim();

    if (! isWebPageAddress (link) || openUrl == nullptr)
        return false;

    return openUrl (juce::URL::createWithoutParsing (link));
}

bool PracticeComponent::checkLinkField (juce::TextEditor& field, const juce::String& name)
{
    const auto link = field.getText().trim();

    // Letter case of the scheme does not matter, as for every other link of the view.
    if (! link.startsWithIgnoreCase ("https://") && ! link.startsWithIgnoreCase ("http://"))
    {
        model.showStatus (name + " must start with http:// or https://");
        return false;
    }

    if (! openWebLink (link))
    {
        model.showStatus (name + " could not be opened.");
        return false;
    }

    return true;
}

bool PracticeComponent::openWebLoopChoice()
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || song->webLoops.empty())
        return false;

    if (song->webLoops.size() == 1)
    {
        openWebLoop (0);
        return true;
    }

    juce::PopupMenu menu;

    for (size_t i = 0; i < song->webLoops.size(); ++i)
        menu.addItem ((int) i + 1, song->webLoops[i].title);

    juce::Component* target = lessonCard.isShowing() ? static_cast<juce::Component*> (&lessonCard) : &openLessonButton;
    juce::WeakReference<PracticeComponent> weakThis (this);
    const auto songId = song->id;

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [weakThis, songId] (int result)
    {
        if (weakThis == nullptr || result <= 0)
            return;

        if (auto* s = weakThis->model.getSelectedSong(); s != nullptr && s->id == songId)
            weakThis->openWebLoop (result - 1);
    });

    return true;
}

void PracticeComponent::openWebLoop (int index)
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) song->webLoops.size()))
        return;

    const auto link = makeWebLooperUrl (song->webLoops[(size_t) index]);

    if (link.isEmpty() || openUrl == nullptr)
    {
        showWebLoopMessage ("This saved loop could not be opened.");
        return;
    }

    openUrl (juce::URL::createWithoutParsing (link));
    transport->startLinkTiming();
}

void PracticeComponent::setBackingTrackPlaying (bool on)
{
    transport->playWhenLoaded = false;

    if (! on)
    {
        player.setPlaying (false);
        return;
    }

    auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    if (model.isJournalVisible())
        setJournalVisible (false);

    if (song->audio.isEmpty())
        return;

    if (! player.isLoading() && transport->loadedSongId == song->id)
    {
        const auto length = player.getDurationSeconds();

        if (length <= 0.0 || player.isPlaying())
            return;

        if (player.getPositionSeconds() >= length)
            transport->seekTo (song->looping ? juce::jmax (0.0, song->loopA) : 0.0);

        player.setPlaying (true);
        transport->currentSection = -2;
        return;
    }

    transport->playWhenLoaded = true;
}

void PracticeComponent::applyLevel()
{
    const auto level = levelStepper.getValue();
    player.setGain (level > -48.0 ? (float) std::pow (10.0, level / 20.0) : 0.0f);
}

//==============================================================================
// Transport

void PracticeComponent::togglePlayPause()   { transport->togglePlayPause(); }
void PracticeComponent::stopPlayback()      { transport->stopPlayback(); }
void PracticeComponent::toggleLoop()        { transport->toggleLoop(); }

void PracticeComponent::timerCallback()
{
    transport->tick();
}

//==============================================================================
// Songs, saving and the linked preset

void PracticeComponent::setSetlistManager (SetlistManager* manager)
{
    if (setlistManager != nullptr)
        setlistManager->removeChangeListener (this);

    setlistManager = manager;

    if (setlistManager != nullptr)
        setlistManager->addChangeListener (this);

    setlistEditor.setReadOnly (true);
    setlistEditor.setVisible (false);
    addToSetlistButton.getProperties().set (StyleProperty::dropdown, true);
    addToSetlistButton.getProperties().set (StyleProperty::nameDropdown, true);
    addToSetlistButton.setTooltip ("Setlists this song is in. Pick one to add or remove it, or create a new setlist.");
    syncWithSetlists();
}

void PracticeComponent::restoreSavedState()   { songs->restoreSavedState(); }
void PracticeComponent::syncWithSetlists()    { songs->syncWithSetlists(); }
void PracticeComponent::selectSong (int index) { songs->selectSong (index); }
void PracticeComponent::refreshEditor()       { editor->refresh(); }

void PracticeComponent::saveChanges()
{
    if (transport->isLoadedSongSelected() && ! player.isLoading() && player.getDurationSeconds() > 0.0)
        model.getSongs()[(size_t) model.getSelectedIndex()].position = player.getPositionSeconds();

    transport->storeViewIntoSong();

    if (model.save())
    {
        transport->practiceTimeDirty = false;
    }
    else
    {
        model.showStatus (libraryNotSavedText);
    }

    transport->librarySaveTicks = 0;

    if ((journal.editsDirty || journal.logDirty) && ! journal.save() && journal.readError.isEmpty())
        model.showStatus (journalNotSavedText);
}

void PracticeComponent::renameLinkedPreset (const juce::String& oldName, const juce::String& newName)
{
    for (auto& song : model.getSongs())
        if (song.preset == oldName)
            song.preset = newName;

    refreshEditor();
    model.markChanged();
    saveChanges();
}

bool PracticeComponent::currentSongHasPreset() const
{
    if (transport->loadedSongId.isEmpty())
        return false;

    const auto* song = model.getLibrary().findSong (transport->loadedSongId);
    return song != nullptr && song->preset.isNotEmpty();
}

bool PracticeComponent::hasBackingTrack() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->audio.isNotEmpty();
}

void PracticeComponent::scheduleLinkedPresetApply()
{
    const auto* song = model.getSelectedSong();
    pendingPresetSongId = song != nullptr ? song->id : juce::String();
    pendingPresetName = song != nullptr ? song->preset : juce::String();
    presetApplyDueMs = transport->millisecondCounter() + 60;
}

void PracticeComponent::applyLinkedPreset()
{
    const auto songId = std::exchange (pendingPresetSongId, {});
    const auto name = std::exchange (pendingPresetName, {});
    const auto* song = model.getSelectedSong();

    if (song == nullptr || song->id != songId || song->preset != name || name.isEmpty() || loadPreset == nullptr)
        return;

    presetMissing = ! loadPreset (name);
    missingPresetName = name;
    model.showStatus (presetMissing ? "Linked preset is missing. Choose another preset." : "");
    transport->currentSection = -2;
}

void PracticeComponent::reloadIfChanged()
{
    const auto* song = model.getSelectedSong();

    if (song == nullptr)
        return;

    const bool idChanged = song->id != transport->loadedSongId;

    if (idChanged || song->audio != transport->loadedAudioPath)
    {
        transport->loadSelectedSong (false);

        if (idChanged)
            scheduleLinkedPresetApply();
    }
}

void PracticeComponent::openRoutineStep (const JournalRoutine::Step& step)
{
    auto* song = model.getLibrary().findSong (step.songId);

    if (song == nullptr)
        return;

    const auto oldSpeed = song->speed;
    song->speed = juce::jlimit (0.5, 1.5, step.speed);
    song->position = song->looping && song->loopA < song->loopB ? song->loopA : 0.0;
    transport->playWhenLoaded = false;
    transport->tempoKeyApplyDueMs = 0;

    auto* selected = model.getSelectedSong();

    if (selected == song && transport->loadedSongId == song->id)
    {
        player.setPlaying (false);
        refreshEditor();

        if (std::abs (song->speed - oldSpeed) > 1.0e-6 || song->audio != transport->loadedAudioPath)
        {
            transport->loadSelectedSong (true);
        }
        else
        {
            transport->seekTo (song->position > 0.0 ? song->position : 0.0);
            transport->applyLoopToPlayer();
        }
    }
    else
    {
        const auto index = (int) (song - model.getSongs().data());
        selectSong (index);
    }

    model.markChanged();
    repaint();
}

//==============================================================================
// Change notices

void PracticeComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (setlistManager != nullptr && source == setlistManager)
    {
        syncWithSetlists();
        return;
    }

    const auto now = transport->millisecondCounter();

    if (! thumbnail.isFullyLoaded() && now - waveform->lastRepaintMs < 250)
        return;

    waveform->lastRepaintMs = now;
    waveform->invalidateCache();
}

//==============================================================================
// Painting and layout

void PracticeComponent::resized()                               { layout->layOut(); }
void PracticeComponent::paint (juce::Graphics& g)               { layout->paint (g); }
void PracticeComponent::paintOverChildren (juce::Graphics& g)   { layout->paintOverChildren (g); }

//==============================================================================
// The song list

int PracticeComponent::getNumRows()   { return songs->getNumVisible(); }

void PracticeComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    songs->paintRow (row, g, width, height, selected);
}

juce::String PracticeComponent::getNameForRow (int row)   { return songs->nameForRow (row); }

void PracticeComponent::selectedRowsChanged (int row)
{
    if (updatingEditor || ! juce::isPositiveAndBelow (row, songs->getNumVisible()))
        return;

    if (model.isJournalVisible())
        setJournalVisible (false);

    selectSong (songs->songAtRow (row));
}

juce::Component* PracticeComponent::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    auto* songRow = dynamic_cast<SongRow*> (existing);

    if (songRow == nullptr)
    {
        delete existing;
        songRow = new SongRow (*this, model, *songs);
    }

    songRow->refresh (row, selected);
    return songRow;
}

void PracticeComponent::deleteKeyPressed (int)
{
    keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
}

//==============================================================================
// Drops: files and links dragged onto the view.

bool PracticeComponent::isInterestedInFileDrag (const juce::StringArray& files)  { return drops->isInterestedInFiles (files); }
void PracticeComponent::fileDragEnter (const juce::StringArray& files, int, int) { drops->setHover (drops->isInterestedInFiles (files)); }
void PracticeComponent::fileDragExit (const juce::StringArray&)                   { drops->setHover (false); }
void PracticeComponent::filesDropped (const juce::StringArray& files, int, int)  { drops->filesDropped (files); }
bool PracticeComponent::isInterestedInTextDrag (const juce::String& text)        { return drops->isInterestedInText (text); }
void PracticeComponent::textDragEnter (const juce::String& text, int, int)       { drops->setHover (drops->isInterestedInText (text)); }
void PracticeComponent::textDragExit (const juce::String&)                        { drops->setHover (false); }
void PracticeComponent::textDropped (const juce::String& text, int, int)         { drops->textDropped (text); }

//==============================================================================
// Web loops, setlists, jams and routines

void PracticeComponent::importWebLoopFile (const juce::File& file)        { webLoops->importFile (file); }
void PracticeComponent::importWebLoopLink (const juce::String& link)      { webLoops->importLink (link); }
void PracticeComponent::showWebLoopMessage (const juce::String& text)     { webLoops->showMessage (text); }
void PracticeComponent::addWebLoopMenu (juce::PopupMenu& menu, const juce::String& songId)   { webLoops->addMenu (menu, songId); }
bool PracticeComponent::handleWebLoopMenuResult (int result, const juce::String& songId)     { return webLoops->handleMenuResult (result, songId); }

void PracticeComponent::openSetlistSong (const juce::String& setlistName, const SetlistManager::Song& entry)
{
    songMenus->openSetlistSong (setlistName, entry);
}

void PracticeComponent::addCatalogSongToSetlist (const LearningSong& entry)   { songMenus->addCatalogSongToSetlist (entry); }

juce::String PracticeComponent::addSongFromJam (const juce::File& file, const juce::String& title, const juce::String& presetName)
{
    return songMenus->addSongFromJam (file, title, presetName);
}

void PracticeComponent::addSongToRoutine (const juce::String& songId, const juce::String& routineId)
{
    songMenus->addSongToRoutine (songId, routineId);
}
