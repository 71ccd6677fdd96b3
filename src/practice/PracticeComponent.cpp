/*
 * Builds the practice view out of separate parts and passes calls between them. The parts share
 * one PracticeViewModel and reach each other through lambdas handed over in the constructor, so
 * the way from one part to another runs through this class. Many methods only forward to a part.
 * What is decided here is which pane shows (player, manager, journal or explorer, in a compact or
 * a full window), when a song edited in the manager gets loaded, and how the library and the
 * journal are saved. A 25 Hz timer applies delayed changes, and the destructor saves once more
 * after stopping playback.
 */
#include "practice/PracticeComponent.h"
#include "controls/KeyHints.h"
#include "app/AlertLayout.h"
#include "app/Diagnostics.h"
#include "platform/Launcher.h"
#include "practice/BrowserWindow.h"
#include "practice/PracticeBackingTrack.h"
#include "practice/PracticeDrops.h"
#include "practice/PracticeLayout.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeLinks.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeSidebarResizer.h"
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
    // Status texts of saveChanges(), one for each of the two files it writes.
    const char* const libraryNotSavedText = "Practice changes could not be saved. Check the profile folder.";
    const char* const journalNotSavedText = "The practice journal could not be saved. Check the profile folder.";
}

//==============================================================================
PracticeComponent::PracticeComponent (PracticePlayer& p)
    : PracticeComponent (p, PracticeLibrary::getActiveFile(), PracticeJournal::getActiveFile())
{
}

// Parts name one another in circles, so each lambda captures this and looks its target up only
// when it runs. The transport's actions, for example, use songs and sections, which are created
// from later initialisers that in turn need the transport. For that reason no part may call an
// action from its own constructor: the pointer behind it may still be empty. References passed
// directly, such as *waveform or *transport, need their object to exist already, and members are
// initialised in the order the class declares them, whatever the order written here.
PracticeComponent::PracticeComponent (PracticePlayer& p, const juce::File& libraryFile, const juce::File& journalFile)
    : model (libraryFile),
      sidebarResizer (std::make_unique<SidebarResizer> (*this, model)),
      player (p),
      journal (journalFile),
      waveform (std::make_unique<Waveform> (model, player, getActiveScene)),
      linkedPreset (std::make_unique<PracticeLinkedPreset> (model, loadPreset)),
      transport (std::make_unique<Transport> (*this, model, player, *waveform, *linkedPreset, journal, Transport::Actions {
          [this] (const juce::String& songId) { if (onSongSelected != nullptr) onSongSelected (songId); },
          [this] { if (onLayoutChanged != nullptr) onLayoutChanged(); },
          [this] (int scene) { if (onSceneChange != nullptr) onSceneChange (scene); },
          [this] { return timerPanel.isRunningRoutine(); },
          [this] { saveChanges(); },
          [this]
          {
              songs->listBox().repaint();

              // A hidden journal page is left stale, since setJournalVisible (true) refreshes it
              // on opening.
              if (model.isJournalVisible())
                  journalPage.refresh();
          },
          [this] (double seconds) { sections->addSectionAt (seconds); } })),
      sections (std::make_unique<Sections> (*this, model, player, *waveform, *transport, *linkedPreset,
                                            Sections::Hooks { getSceneNames, getActiveScene, onSceneChange }, Sections::Actions {
          [this] { backingTrack->remove(); },
          [this] (bool pdf) { editor->chooseFileForSong (pdf); },
          [this] { editor->removeLocalPdf(); } })),
      backingTrack (std::make_unique<BackingTrack> (*this, model, player, *transport, *sections, BackingTrack::Actions {
          [this] { refreshEditor(); },
          [this] { setJournalVisible (false); },
          [this] (int index) { selectSong (index); } })),
      songs (std::make_unique<SongList> (*this, model, SongList::Actions {
          [this] { saveChanges(); },
          [this] { player.setPlaying (false); },
          [this]
          {
              sections->clearSelection();
              transport->resetSectionTracking();
              linkedPreset->forgetMissing();
          },
          [this] { return sections->ensureStartMarker(); },
          [this] { refreshEditor(); },
          [this]
          {
              // With the manager open, a selection is for editing only: the loaded track stays and
              // a preset change still waiting is dropped. Loading is made up for when the manager
              // closes, through reloadIfChanged(). With the manager closed, the track is loaded
              // here and the linked preset is scheduled, to be applied by a later timer tick.
              if (model.isManagerVisible())
              {
                  linkedPreset->cancel();
              }
              else
              {
                  transport->loadSelectedSong (false);
                  linkedPreset->schedule (transport->now());
              }
          },
          [this]
          {
              resized();
              repaint();
          },
          [this] { updateSongListToggle(); },
          [this] { setJournalVisible (false); },
          [this] (bool focusTitle)
          {
              // The manager comes first because its editor controls are hidden until then, and a
              // component that isn't showing can't take the keyboard focus.
              setManagerVisible (true);

              if (focusTitle)
                  editor->focusTitle();
          },
          [this] (const juce::String& songId, juce::Component& target) { songMenus->showSongContextMenu (songId, target); },
          [this] (int rating) { editor->getRatingStars().setRating (rating, false); },
          [this] { keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)); } })),
      editor (std::make_unique<SongEditor> (*this, model, *songs, SongEditor::Actions {
          [this] { refreshPlayer(); },
          [this] { return getPresetNames != nullptr ? getPresetNames() : juce::StringArray(); },
          [this] { linkedPresetChosen(); },
          [this] (const juce::File& file) { backingTrack->setFromFile (file); },
          [this]
          {
              // A manager reached from the compact panel hands control back to the owner, which
              // can restore that panel. Opened in the full window, or with no hook set, it just
              // closes in place.
              if (managerOpenedFromCompact && onManagerDone != nullptr)
                  onManagerDone();
              else
                  setManagerVisible (false);
          },
          [this] { songMenus->showSetlistMenu(); },
          [this] (const juce::String& link) { return links->openWebLink (link); },
          [this]
          {
              // Whatever opens is anchored to the lesson card if that is on screen, otherwise to
              // the lesson button. The cast gives both branches of the conditional one type,
              // juce::Component&.
              auto& card = editor->getLessonCard();
              return webLoops->openSelectedSongsLoop (card.isShowing() ? static_cast<juce::Component&> (card)
                                                                       : editor->getOpenLessonButton());
          },
          [this] (bool lesson) { links->openSongLink (lesson); },
          [this] { return links->openLocalPdf(); },
          [this] { transport->startLinkTiming(); },
          [this] (int kind, juce::Component& target) { links->showLinkMenu (kind, target); } })),
      songMenus (std::make_unique<SongMenus> (*this, model, *songs, journal, timerPanel, SongMenus::Actions {
          [this] { saveChanges(); },
          [this] (juce::PopupMenu& menu, const juce::String& songId) { addWebLoopMenu (menu, songId); },
          [this] (int result, const juce::String& songId) { handleWebLoopMenuResult (result, songId); },
          [this] (const juce::String& text) { songExplorer.setStatusText (text); },
          [this] { return getSetlists != nullptr ? getSetlists() : std::vector<SetlistManager::Setlist>(); },
          [this] { linkedPreset->cancel(); },
          [this]() -> juce::Component* { return &editor->getAddToSetlistButton(); },
          [this]() -> juce::Component* { return &explorerButton; } })),
      links (std::make_unique<Links> (model, Links::Hooks { openUrl, openUrlInNewWindow, openFile }, Links::Actions {
          [this] { transport->startLinkTiming(); },
          [this] (bool lesson) { editor->removeWebLink (lesson); },
          [this] { editor->removeLocalPdf(); },
          [this]() -> juce::Component*
          {
              auto& card = editor->getTabCard();
              return card.isShowing() ? static_cast<juce::Component*> (&card) : &editor->getOpenTabButton();
          },
          [this] (juce::PopupMenu& menu, const juce::String& songId) { addWebLoopMenu (menu, songId); },
          [this] (int result, const juce::String& songId) { handleWebLoopMenuResult (result, songId); } })),
      webLoops (std::make_unique<WebLoops> (*this, model, openUrl, WebLoops::Actions {
          [this] { reloadIfChanged(); },
          [this] { refreshEditor(); },
          [this] { saveChanges(); },
          [this] { setManagerVisible (true); },
          [this] { transport->startLinkTiming(); } })),
      drops (std::make_unique<Drops> (model, Drops::Actions {
          [this] (const juce::File& file) { importWebLoopFile (file); },
          [this] (const juce::String& link) { importWebLoopLink (link); },
          [this] (const juce::File& file) { backingTrack->setFromFile (file); },
          [this] { setManagerVisible (true); } })),
      layout (std::make_unique<Layout> (*this, model, Layout::Player { *waveform, *transport, *backingTrack },
                                        Layout::Songs { *songs, *editor },
                                        Layout::Panes { sidebar, *sidebarResizer, songExplorer, journalPage, journalButton,
                                                        explorerButton, managerButton, windowModeButton, statusLabel }))
{
    // Registered only now because the notices, such as selectedSongEdited(), use the editor and
    // the layout, which must both exist.
    model.addListener (this);
    // The waveform is created before the sections and the transport, as both take a reference to
    // it, so its links back to them can only be made here.
    waveform->connect (*sections, *transport);

    // Default ways of opening links and files. Each answers true on success; the launcher reports
    // an error as text, so an empty string counts as success. An address that isn't a web page is
    // refused before the launcher sees it, and the text includes the query parameters.
    openUrl = [] (const juce::URL& url)
    {
        const auto text = url.toString (true);
        return isWebPageAddress (text) && Launcher::openLink (text).isEmpty();
    };

    openUrlInNewWindow = [] (const juce::URL& url) { return openUrlInNewBrowserWindow (url); };

    // A file that was moved or deleted since it was chosen gives false without a launch.
    openFile = [] (const juce::File& file)
    {
        return file.existsAsFile() && Launcher::openFile (file).isEmpty();
    };

    // Comes last because build() sets the size and the visible pane, which already runs the layout
    // and the refresh code of the parts.
    build();
}

// Runs while all the parts still exist, which saveChanges() relies on as it asks the transport for
// its play state. The setlist store is left first, then the timers and the player stop, so nothing
// new starts while the last save is written. The model's listener goes last, after the save has
// had its chance to report.
PracticeComponent::~PracticeComponent()
{
    if (auto* store = model.getSetlistStore())
        store->removeChangeListener (this);

    timerPanel.stopAll();
    timer.stopTimer();
    player.setPlaying (false);

    // The status line goes with the view: a failure now can only be logged.
    saveChanges();

    // Flags that are still set after the save mean that a write did not go through. The library's
    // own error text is logged when there is one, otherwise a general phrase.
    if (model.hasUnsavedChanges() || journal.editsDirty || journal.logDirty)
        Diagnostics::log ("Practice changes could not be saved at close: "
                          + (model.getLibrary().saveError.isNotEmpty() ? model.getLibrary().saveError : juce::String ("the profile folder refused the write"))
                          + ".");

    model.removeListener (this);
}

//==============================================================================
void PracticeComponent::build()
{
    // addChildComponent() leaves visibility alone, so the explorer, the tuning editor and the
    // journal page stay hidden until something opens them.
    addChildComponent (songExplorer);
    addChildComponent (editor->getTuningEditor());

    songExplorer.onBack = [this]
    {
        model.setExplorerVisible (false);
        songExplorer.setVisible (false);
        resized();
    };

    addChildComponent (journalPage);
    journalPage.setTimerPanel (&timerPanel);
    // The timer panel is refreshed from the changed journal before the change is written to disk.
    journalPage.onJournalChanged = [this]
    {
        timerPanel.refresh();
        saveChanges();
    };
    journalPage.setPracticeLibrary (&model.getLibrary());
    timerPanel.setPracticeLibrary (&model.getLibrary());
    timerPanel.refresh();

    // The timer panel drives the song, the track and the metronome only through these hooks. Those
    // that pass on to the view's owner test the owner's hook at each call, since it can be set or
    // cleared long after construction.
    timerPanel.openStep = [this] (const JournalRoutine::Step& step) { openRoutineStep (step); };
    timerPanel.setBackingTrackPlaying = [this] (bool on) { backingTrack->setPlaying (on); };
    // Answers false both when no metronome hook is set and when the hook itself answers false.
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

    // Calls resized() at once, before the controls below have a parent, so the layout has to cope
    // with components that are not added yet.
    setSize (1040, 580);
    setWantsKeyboardFocus (true);

    // Adds the controls straight to the view. Some of them, such as the song list and the search
    // field, are moved into the sidebar further down: a JUCE component has one parent, so the
    // later addAndMakeVisible() takes it away from the earlier one.
    for (auto* c : std::initializer_list<juce::Component*> {
             &songs->toggleButton(), &songs->listBox(), &songs->searchField(), &songs->filterBox(), &songs->addButton(),
             &editor->getRemoveSongButton(), &editor->getMoveUpButton(), &editor->getMoveDownButton(),
             &editor->getTitleEditor(), &editor->getArtistEditor(), &editor->getSetlistEditor(),
             &editor->getLessonUrlEditor(), &editor->getTabUrlEditor(), &editor->getNotesEditor(),
             &editor->getLinkedPresetBox(), &editor->getRatingStars(), &editor->getChooseAudioButton(),
             &editor->getChoosePdfButton(), &editor->getOpenPdfButton(), &editor->getOpenLessonButton(),
             &editor->getOpenTabButton(), &editor->getFindLessonButton(), &editor->getFindTabButton(),
             &editor->getRemoveLessonButton(), &editor->getRemoveTabButton(), &editor->getRemovePdfButton(),
             waveform.get(), &transport->playButton(),
             &transport->stopButton(), &transport->loopButton(), &transport->loopStartButton(),
             &transport->loopEndButton(), &transport->clearLoopButton(), &backingTrack->tempoStepper(),
             &backingTrack->keyStepper(), &backingTrack->levelStepper(), &transport->addMarkerButton(), &songs->headingLabel(),
             &statusLabel, &transport->trackLabel(), &editor->getPdfLabel(), &backingTrack->tempoCaption(),
             &backingTrack->keyCaption(), &backingTrack->levelCaption(), &managerButton, &windowModeButton,
             &editor->getDoneButton(), &editor->getAddToSetlistButton(), &editor->getHeaderTitleLabel(),
             &editor->getHeaderSubtitleLabel(), &waveform->getFitButton(), sidebarResizer.get() })
        addAndMakeVisible (c);

    addAndMakeVisible (sidebar);
    addChildComponent (editor->getLessonCard());
    addChildComponent (editor->getTabCard());

    // Must follow the list above; the other way round these controls would end up outside the
    // sidebar and would not hide with it.
    for (auto* c : std::initializer_list<juce::Component*> { &songs->toggleButton(), &songs->listBox(), &songs->searchField(),
                                                             &songs->filterBox(), &songs->addButton(), &explorerButton,
                                                             &managerButton, &songs->headingLabel() })
        sidebar.addAndMakeVisible (c);

    // The sidebar was added after the resizer and so lies above it. Bringing the resizer forward
    // keeps its handle within reach of the mouse; false leaves the keyboard focus where it is.
    sidebarResizer->toFront (false);

    setUpLabels();
    setUpButtons();
    connectHandlers();

    backingTrack->applyLevel();

    // The loops above made every listed control visible. This settles the real starting state,
    // with the manager's controls hidden, and also fills the editor and lays out the view.
    setManagerVisible (false);
    // One tick every 40 ms, started last so that the first one finds everything in place.
    timer.startTimerHz (25);
}

void PracticeComponent::setUpLabels()
{
    ControlStyles::label (statusLabel, uiFont (11.5f), Palette::textSecondary, juce::Justification::centredRight);
}

void PracticeComponent::setUpButtons()
{
    ControlStyles::describedButton (managerButton, "toolSettings", "Open Practice Manager");
    ControlStyles::describedButton (windowModeButton, "toolWindowToggle", {}, false);

    // Marks this view as a separate root for the key badges, which paintOverChildren() draws
    // itself.
    getProperties().set ("keyHintRoot", true);
}

void PracticeComponent::connectHandlers()
{
    managerButton.onClick = [this] { setManagerVisible (! model.isManagerVisible()); };
    windowModeButton.onClick = [this]
    {
        // The hook is chosen at the click, not when the button is set up, because the same button
        // leads to the full window from compact mode and back again from the full window.
        const auto& hook = model.isCompact() ? onOpenFullWindow : onReturnToCompact;

        if (hook != nullptr)
            hook();
    };

    songExplorer.onAddToSetlist = [this] (const LearningSong& entry) { addCatalogSongToSetlist (entry); };
}

//==============================================================================
juce::String PracticeComponent::getLoadedSongId() const
{
    return transport->getLoadedSongId();
}

// Lays the view out again as well as refilling the editor, unlike songsChanged(), which only
// refills.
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
    // Setting the present mode again changes nothing, so it neither closes a pane nor forgets that
    // the manager was opened from the compact panel.
    if (compact == model.isCompact())
        return;

    // Stored before anything else, since the methods called below ask the model which mode is on.
    model.setCompact (compact);
    managerOpenedFromCompact = false;

    if (compact)
    {
        // The compact panel has no room for the manager, the explorer or the journal, so all three
        // close, and a running exercise timer or routine stops with them.
        if (model.isManagerVisible())
            setManagerVisible (false);

        model.setExplorerVisible (false);
        songExplorer.setVisible (false);
        setJournalVisible (false);
        timerPanel.stopAll();
    }

    // The sidebar is hidden in compact mode and would hide the button with it, so the button moves
    // to the view itself and returns to the sidebar in the full window.
    if (compact)
        addAndMakeVisible (managerButton);
    else
        sidebar.addAndMakeVisible (managerButton);

    // A component that isn't opaque has its parent painted behind it, which the compact panel
    // needs. The full view covers its whole area and spares JUCE that work.
    setOpaque (! compact);
    sidebar.setVisible (! compact);

    // The resizer shows only in the full window with the song list expanded, the manager button in
    // the other cases. In the full window with a collapsed list, for instance, the resizer goes
    // and the button stays. updateSongListToggle() applies the same rule, so change both together.
    if (! compact && ! model.isSongListCollapsed())
    {
        sidebarResizer->setVisible (true);
        managerButton.setVisible (false);
    }
    else
    {
        sidebarResizer->setVisible (false);
        managerButton.setVisible (compact || model.isSongListCollapsed());
    }

    windowModeButton.getProperties().set (StyleProperty::glyph, compact ? 59200 : 59199);
    const auto modeText = compact ? "Open full Practice window" : "Return to compact Practice panel";
    windowModeButton.setTooltip (modeText);
    windowModeButton.setTitle (modeText);

    refreshEditor();
    // What the waveform cached in the other mode is dropped before the new layout and repaint.
    waveform->invalidateCache();
    resized();
    repaint();
}

void PracticeComponent::setTopInset (std::optional<int> inset)
{
    // No inset given counts as 16. The view is laid out again only if the layout answers that the
    // value made a difference.
    const auto value = inset.value_or (16);

    if (! layout->setTopInset (value))
        return;

    resized();
    repaint();
}

void PracticeComponent::setManagerVisible (bool show)
{
    // The manager needs the full window, so in compact mode the request goes to the owner and
    // nothing changes here. Without a hook the code falls through and opens the manager in the
    // compact panel.
    if (show && model.isCompact())
    {
        if (onOpenFullWindowWithManager != nullptr)
        {
            onOpenFullWindowWithManager();
            // Set after the hook on purpose: switching to the full window runs setCompactMode(),
            // which clears this flag. Set earlier, it would be lost and the Done button would not
            // lead back to the compact panel.
            managerOpenedFromCompact = true;
            return;
        }
    }

    // The manager and the journal never stay open together; setJournalVisible (true) closes the
    // manager in the same way. The two methods can't call each other endlessly, because closing
    // one never opens or closes the other.
    if (show && model.isJournalVisible())
        setJournalVisible (false);

    model.setExplorerVisible (false);
    songExplorer.setVisible (false);
    model.setManagerVisible (show);
    editor->showEditorControls (show);
    transport->trackLabel().setVisible (show);

    waveform->setVisible (! show);

    // A first, coarse setting. refreshPlayer() is stricter and shows the row only if the selected
    // song also has audio.
    for (auto* c : layout->playerRow())
        c->setVisible (! show);

    managerButton.setVisible (model.isCompact() || model.isSongListCollapsed());
    songs->addButton().setVisible (true);
    managerButton.getProperties().set (StyleProperty::glow, show);
    managerButton.repaint();

    // Catches up on a selection made while the manager was open, when songs are chosen without
    // being loaded. It follows the model's change above, so the view already counts as out of the
    // manager.
    if (! show)
        reloadIfChanged();

    refreshEditor();
    // Ends with resized() and repaint(), which is why this method has neither of its own.
    updateSongListToggle();
}

void PracticeComponent::setJournalVisible (bool show)
{
    // In compact mode a request to show turns into a request to hide, so callers need not check
    // the mode.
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
        // Refreshed on opening because the page is not kept up to date while hidden, then raised
        // above the controls it covers.
        journalPage.refresh();
        journalPage.toFront (false);
    }
}

void PracticeComponent::toggleExplorer()
{
    // The journal page would compete for the same space, so it closes first. The manager is left
    // as it is.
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
    songs->showCollapsed (model.isSongListCollapsed());

    managerButton.setVisible (model.isCompact() || model.isSongListCollapsed());
    sidebar.setVisible (! model.isCompact());
    sidebarResizer->setVisible (! model.isCompact() && ! model.isSongListCollapsed());

    resized();
    repaint();
}

// Tells three cases apart. On screen, the view takes over setlist changes and refills the editor.
// Hidden itself, it saves, and also stops the player unless it is only moving between windows or
// its owner has set onManagerDone. If just a parent is hidden, isVisible() is still true and
// neither branch runs, so playback goes on.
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

// Answers true when the key was used, which stops JUCE from offering it to other components. The
// song list's delete action also comes through here, so both routes pass the same checks. Text
// fields come first: while one has the focus, Delete and the shortcut letters belong to it.
bool PracticeComponent::keyPressed (const juce::KeyPress& key)
{
    if (ShortcutManager::isTextEntryFocused())
        return false;

    if (key.getKeyCode() == juce::KeyPress::deleteKey)
    {
        // While a dialog is open over the view, Delete must not ask about yet another song.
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

    // Play and stop are handled above; other shortcuts go to the owner, whose answer decides
    // whether the key counts as used.
    if (action != ShortcutManager::noAction && performAction != nullptr)
        return performAction ((ShortcutManager::Action) action);

    return false;
}

//==============================================================================
// Transport

void PracticeComponent::togglePlayPause()   { transport->togglePlayPause(); }
void PracticeComponent::stopPlayback()      { transport->stopPlayback(); }
void PracticeComponent::toggleLoop()        { transport->toggleLoop(); }

// The 25 Hz tick: the track's view goes into the song before a delayed
// TEMPO and KEY may reload the track, and the transport's work comes last.
void PracticeComponent::timerCallback()
{
    waveform->updateScrollBar();
    transport->storeViewIntoSong();

    // Read once so that the preset, the tempo and key and the transport all judge by the same
    // moment. A change due 350 ms after the last step is picked up by the first tick from then on,
    // so up to about 40 ms later.
    const auto now = transport->now();

    // True means a waiting preset was applied in this tick. Section tracking is then reset before
    // the transport's tick goes on with it.
    if (linkedPreset->applyIfDue (now))
        transport->resetSectionTracking();

    backingTrack->applyIfDue (now);
    transport->tick (now);
}

//==============================================================================
// Songs, saving and the linked preset

void PracticeComponent::setSetlistManager (SetlistManager* manager)
{
    // The old store is left before the model forgets it, otherwise its notices would keep arriving
    // here. nullptr detaches the view from setlists. The sync at the end is needed because a new
    // store sends no notice for what it already holds.
    if (auto* old = model.getSetlistStore())
        old->removeChangeListener (this);

    model.setSetlistStore (manager);

    if (manager != nullptr)
        manager->addChangeListener (this);

    editor->useSetlistStore();
    syncWithSetlists();
}

void PracticeComponent::restoreSavedState()   { songs->restoreSavedState(); }
void PracticeComponent::syncWithSetlists()    { songs->syncWithSetlists(); }
void PracticeComponent::selectSong (int index) { songs->selectSong (index); }
void PracticeComponent::refreshEditor()       { editor->refresh(); }

void PracticeComponent::refreshPlayer()
{
    // This guard lives to the end of the method, so the steppers and the section controls are all
    // set while the model counts as being filled. Keep it ahead of the first control that changes.
    const PracticeViewModel::FillingControls filling (model);
    const auto* song = model.getSelectedSong();
    transport->showSong (song);
    backingTrack->showSong (song);

    // The row needs the manager closed, a selected song and a track for it. With no selection,
    // song is null, and the parts above are given that null to show an empty state.
    const bool shown = ! model.isManagerVisible() && song != nullptr && song->audio.isNotEmpty();

    for (auto* c : layout->playerRow())
        c->setVisible (shown);

    sections->refreshSectionControls();
}


void PracticeComponent::saveChanges()
{
    // The play state has to be in the library before model.save() writes it, or the file would
    // hold the one from the save before.
    transport->storePlayState();
    const bool written = model.save();

    if (! written)
        model.showStatus (libraryNotSavedText);

    // Told of a failure as well as of a success.
    transport->librarySaved (written);

    // The journal is its own file and is written only when it has changes. If it could not be read
    // earlier, a failed save shows no message here. Should both files fail, the journal's text is
    // shown last.
    if ((journal.editsDirty || journal.logDirty) && ! journal.save() && journal.readError.isEmpty())
        model.showStatus (journalNotSavedText);
}

void PracticeComponent::renameLinkedPreset (const juce::String& oldName, const juce::String& newName)
{
    // Covers all songs, not just the selected one, and compares the exact name including upper and
    // lower case. oldName must not be empty: songs without a preset hold an empty name and would
    // all be linked to newName.
    for (auto& song : model.getSongs())
        if (song.preset == oldName)
            song.preset = newName;

    refreshEditor();
    // The songs were changed directly in the list, so the model has to be told before it saves.
    model.markChanged();
    saveChanges();
}

// Asks about the loaded song, whereas hasBackingTrack() asks about the selected one. The two
// differ while the manager is open, since a selection there loads nothing.
bool PracticeComponent::currentSongHasPreset() const
{
    if (transport->getLoadedSongId().isEmpty())
        return false;

    const auto* song = model.getLibrary().findSong (transport->getLoadedSongId());
    return song != nullptr && song->preset.isNotEmpty();
}

bool PracticeComponent::hasBackingTrack() const
{
    const auto* song = model.getSelectedSong();
    return song != nullptr && song->audio.isNotEmpty();
}

// Needs a selected song, whose id it reads. If the manager is editing a song other than the loaded
// one, the new preset is not loaded: with song A playing and song B being edited, A goes on
// undisturbed and B's preset waits until B is loaded. In the other cases the player stops and the
// preset loads at once.
void PracticeComponent::linkedPresetChosen()
{
    const auto* song = model.getSelectedSong();

    if (! (model.isManagerVisible() && song->id != transport->getLoadedSongId()))
    {
        player.setPlaying (false);
        linkedPreset->loadNow();
    }

    transport->resetSectionTracking();
    sections->refreshSectionControls();
}

void PracticeComponent::reloadIfChanged()
{
    // The preset is scheduled only if a different track state was really loaded, so calling this
    // without a change does not bring the linked preset back over the player's current sound.
    if (transport->loadIfChanged())
        linkedPreset->schedule (transport->now());
}

void PracticeComponent::openRoutineStep (const JournalRoutine::Step& step)
{
    backingTrack->openRoutineStep (step);
}

//==============================================================================
// Change notices

void PracticeComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The null test matters when no store is set: a null source would otherwise equal the null
    // store and start a sync.
    if (source != nullptr && source == model.getSetlistStore())
        syncWithSetlists();
}

//==============================================================================
// Painting and layout

void PracticeComponent::resized()                               { layout->layOut(); }
void PracticeComponent::paint (juce::Graphics& g)               { layout->paint (g); }
void PracticeComponent::paintOverChildren (juce::Graphics& g)
{
    // Its own root of the key badges: the main window's walk skips it.
    KeyHints::paint (g, *this);
    layout->paintOverChildren (g);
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
// The song menu and the link menu both add these entries to their own items and pass the chosen
// number to handleWebLoopMenuResult(), so the numbers used here must not clash with those of
// either menu. The song's id travels along, as the menu may belong to a song that isn't selected.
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
