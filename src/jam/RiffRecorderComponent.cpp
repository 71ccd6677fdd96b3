/*
 * Builds the Jam view and routes its controls to the recording engine, transport and metronome,
 * with status, drawing and layout flowing back. Clicks and keys go through the actions object or
 * straight to the engine, and the refresh methods then show what the engine holds, so a refused
 * change falls back on screen. A 30 Hz timer follows the running jam, refreshing controls,
 * waveforms and scene. resized() computes one geometry, which painting, click seeking and the loop
 * display share. Hooks that other code sets handle the saved jam, scenes and window size; the ones
 * called here directly are tested for null first.
 */
#include "jam/RiffRecorderComponent.h"
#include "jam/JamEditorFields.h"
#include "app/UiSettings.h"
#include "audio/Transport.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "jam/JamControlLook.h"
#include "jam/JamKeyHints.h"
#include "jam/JamLoopTempo.h"
#include "jam/JamPartDrops.h"
#include "jam/JamSidebarResizer.h"
#include "jam/JamViewMenus.h"
#include "sources/JamState.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "tools/ToolPanelLook.h"
#include "ui/ControlStyles.h"
#include "ui/DialogHelpers.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

using SM = ShortcutManager;

namespace
{
    // Millisecond count since system start. Status messages and the timer tick both take their
    // times from here, so they are on one clock; as a 32-bit value it wraps after about 49 days.
    juce::uint32 now()                                      { return juce::Time::getMillisecondCounter(); }

    // Buttons drawn as icons are named for screen readers by their tooltips.
    void titleIconButtons (juce::Component& parent)
    {
        // Walks the whole tree below parent, one recursion per level. Buttons that already have a
        // title or show text are skipped, so the pass can be repeated after more buttons are
        // added, as setRiffManager does.
        for (auto* c : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getTitle().isEmpty() && b->getButtonText().isEmpty())
                b->setTitle (b->getTooltip());

            titleIconButtons (*c);
        }
    }
}


//==============================================================================
RiffRecorderComponent::RiffRecorderComponent (RiffRecorder& e, Transport& t, Metronome& m)
    : engine (e), transport (t), metronome (m), actions (e, m), sceneFollow (e)
{
    // An opaque component must fill its whole area itself, which paint() does with its first call.
    setOpaque (true);
    getProperties().set ("keyHintRoot", true);
    // Without keyboard focus keyPressed would not get the shortcut keys; actions.refresh takes the
    // focus back after an action.
    setWantsKeyboardFocus (true);

    // slot: loop display
    loopDisplay = std::make_unique<JamLoopDisplay>();
    // Added before the other children so that it lies behind them: it spans the full view, and on
    // top it would cover the controls.
    addAndMakeVisible (*loopDisplay);

    header.addTo (*this);
    transportBar.addTo (*this);
    partA.addTo (*this);
    partB.addTo (*this);
    drumControls.addTo (*this);

    // The sidebar waits for the library.
    addChildComponent (sidebar);
    // The resizer asks for the view's width through the lambda each time, so it sees the current
    // width and not the one at construction.
    resizer = std::make_unique<JamSidebarResizer> (sidebar, [this] { return getWidth(); });
    addChildComponent (*resizer);

    JamControlLook::panelButton (doneButton, "DONE", {});
    doneButton.setTooltip ("Load this jam and return to the player");
    addChildComponent (doneButton);

    // Both wirings come before the first refresh below, because refreshControls works through the
    // hooks that wireActions sets on controlsRefresh.
    wireControls();
    wireActions();

    // The engine as the settings left it.
    engine.setTwoParts (UiSettings::getJamSectionBEnabled());
    drumChoices.restoreFromSettings();

    // These controls are filled from the engine and transport without notification; otherwise
    // setting each one could run its handler and write the value straight back.
    transportBar.loopSwitch.setToggleState (engine.isLooping(), juce::dontSendNotification);
    transportBar.loopLevel.setValue (engine.getLoopLevelDb(), juce::dontSendNotification);
    drumControls.kitLevel.setValue (engine.getDrumLevelDb(), juce::dontSendNotification);
    transportBar.tempo.setValue (transport.getBpm(), juce::dontSendNotification);

    updatePageTabs();
    updateControlVisibility();
    refreshControls();
    refreshWaveforms();

    titleIconButtons (*this);

    setup.tempoWritten();

    // The engine is told here which part starts so that the part's scene can be applied. With a
    // single part the scene of part 0 is used whatever number arrives. The SafePointer turns a
    // call after the view's end into nothing.
    engine.partStartCallback = [safe = juce::Component::SafePointer<RiffRecorderComponent> (this)] (int part)
    {
        if (safe != nullptr && safe->scenesShown)
            safe->applyPartScene (safe->engine.hasTwoParts() ? part : 0);
    };

    // About one timerCallback every 33 ms, started last, when everything it touches exists.
    timer.startTimerHz (30);
}

RiffRecorderComponent::~RiffRecorderComponent()
{
    // The engine is held by reference and outlives this view, so the callback is taken back before
    // the members go; the timer is stopped for the same reason.
    engine.partStartCallback = nullptr;
    timer.stopTimer();
    drumsCallOut.close();
}

//==============================================================================
void RiffRecorderComponent::wireControls()
{
    // These handlers may capture this directly because the controls are members and end with the
    // view. Menus and dialogs answer later, when the view may be gone, so their callbacks hold a
    // SafePointer.
    auto& h = header;
    h.songTab.onClick = [this]
    {
        // setLoopMode may be refused while capturing. The updatePageTabs that follows shows the
        // mode the engine really has, whichever tab was clicked.
        if (engine.isLooperMode())
            setLoopMode (false);

        updatePageTabs();
    };
    h.looperTab.onClick = [this] { setLoopMode (true); updatePageTabs(); };
    h.oneLoop.onClick = [this] { setTwoLoops (false); };
    h.twoLoops.onClick = [this] { setTwoLoops (true); };
    h.recEnds.onClick = [this]
    {
        // The engine's flag is flipped first, then stored with the saved jam.
        // updateControlVisibility is what passes the new value on to the header button.
        engine.setRecEndsWithDub (! engine.recEndsWithDub());

        if (writeTempoToSavedJam != nullptr)
            writeTempoToSavedJam();

        updateControlVisibility();
        refreshControls();
    };

    auto& t = transportBar;
    t.undo.onClick = [this] { actions.undo(); };
    t.play.onClick = [this] { actions.playPause(); };
    t.stop.onClick = [this] { actions.stop(); };
    t.loopSwitch.onClick = [this]
    {
        engine.setLooping (transportBar.loopSwitch.getToggleState());
        refreshControls();
    };
    t.loopLevel.onValueChange = [this] { engine.setLoopLevelDb ((float) transportBar.loopLevel.getValue()); };
    t.file.onClick = [this]
    {
        // With the hook set, its menu replaces the small one below, which offers just the clearing
        // of all loops.
        if (showFileMenu != nullptr)
        {
            showFileMenu (transportBar.file);
            return;
        }

        juce::PopupMenu menu;
        // Enabled when at least one part has a loop and nothing is being captured, so a take in
        // progress cannot be cleared from here.
        menu.addItem (1, "Clear all loops...", (engine.partHasLoop (0) || engine.partHasLoop (1)) && ! isCapturing());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&transportBar.file),
                            [safe = juce::Component::SafePointer<RiffRecorderComponent> (this)] (int id)
                            {
                                // A dismissed menu reports 0 and does nothing; item 1 still asks
                                // for confirmation before anything is cleared.
                                if (safe != nullptr && id == 1)
                                    safe->actions.confirmClearAllLoops();
                            });
    };
    t.songRec.onClick = [this] { actions.songRecord(); };
    t.countIn.onClick = [this]
    {
        // Steps through 0, 1 and 2 count-in bars and back to 0: from 2, (2 + 1) % 3 gives 0.
        metronome.setCountInBars ((metronome.getCountInBars() + 1) % 3);

        if (tempoChanged != nullptr)
            tempoChanged();

        refreshControls();
    };
    t.drums.onClick = [this] { drumsCallOut.toggle (transportBar.drums.getBounds()); };
    t.tempo.onValueChange = [this] { transport.setBpm (transportBar.tempo.getValue()); };
    t.tapButton.onClick = [this]
    {
        // A result of 0 or less means the taps give no tempo yet. A real one is set on the tempo
        // control with a synchronous notification, so the control's own handler passes it to the
        // transport and both agree.
        const auto bpm = transportBar.tap (juce::Time::getMillisecondCounterHiRes());

        if (bpm > 0.0)
            transportBar.tempo.setValue (bpm, juce::sendNotificationSync);
    };
    t.timeSignature.onChange = [this]
    {
        const auto id = transportBar.timeSignature.getSelectedId();

        // A combo box with no selection has id 0, which is no time signature.
        if (id <= 0)
            return;

        int numerator = 4, denominator = 4;
        JamTransportControls::timeSignatureOfId (id, numerator, denominator);
        transport.setTimeSignature (numerator, denominator);
        transportBar.timeSignatureChosen (id);

        // Despite its name, this hook is also called when the loop mode, the part names or the
        // recEnds choice change, not just for tempo.
        if (writeTempoToSavedJam != nullptr)
            writeTempoToSavedJam();

        if (tempoChanged != nullptr)
            tempoChanged();

        refreshControls();
    };

    drumChoices.refreshControls = [this] { refreshControls(); };

    wirePart (partA);
    wirePart (partB);

    sidebar.onLayoutChanged = [this]
    {
        // Visibility is settled first, then layoutChanged gets its turn, and resized() comes last
        // so the children are placed in whatever size the view has by then.
        sidebar.updateVisibility (jamManagerOpen);

        if (layoutChanged != nullptr)
            layoutChanged();

        resized();
        repaint();
    };
    sidebar.onGear = [this]
    {
        // With a panel installed the gear toggles it; with none, openJamManager decides what
        // happens.
        if (jamManager != nullptr)
            setJamManagerVisible (! jamManagerOpen);
        else if (openJamManager != nullptr)
            openJamManager();
    };
    sidebar.onAdd = [this]
    {
        if (onAddJam == nullptr)
            return;

        // Ids below 3 are not passed on as a group: with id 2 selected the hook gets an empty
        // string, with id 3 or more it gets the entry's text as the group.
        const auto id = sidebar.groupFilter.getSelectedId();
        onAddJam (id >= 3 ? sidebar.groupFilter.getText() : juce::String());
    };

    doneButton.onClick = [this]
    {
        // Called while the panel is still open and visible; hiding follows.
        if (onJamManagerDone != nullptr)
            onJamManagerDone();

        setJamManagerVisible (false);
    };
}

void RiffRecorderComponent::wirePart (JamPartControls& p)
{
    // The part number is copied so the handlers capture a plain int. They find their controls
    // again through getPart and do not hold the reference p, which ends with this call.
    const auto part = p.part;
    p.partName.onClick = [this, part] { showPartNameMenu (part); };
    p.bars.onChange = [this, part]
    {
        // The item id is the number of bars itself, so id 4 means 4 bars; 0 means nothing is
        // selected and is ignored.
        const auto id = getPart (part).bars.getSelectedId();

        if (id < 1)
            return;

        engine.setPartBars (part, id);

        if (writeBarsToSavedJam != nullptr)
            writeBarsToSavedJam();

        refreshControls();
    };
    p.onBeatChosen = [this, part] (int id) { drumChoices.beatChosen (part, id); };
    p.scene.onChange = [this, part] { sceneChosen (part); };
    p.loopRec.onClick = [this, part] { actions.loopRecordDub (part); };
    p.loopPlay.onClick = [this, part] { actions.loopPlayStop (part); };
}

void RiffRecorderComponent::wireActions()
{
    actions.leadIn = setup.isLeadIn();
    actions.status = [this] (const juce::String& text, std::optional<juce::Colour> colour) { showStatus (text, colour); };
    actions.refreshControls = [this] { refreshControls(); };
    actions.refresh = [this]
    {
        refreshControls();
        refreshWaveforms();
        repaint();

        // Taking the focus is only valid for a component that is on screen, so a hidden view
        // leaves it where it is.
        if (isShowing())
            grabKeyboardFocus();
    };
    actions.updateBarLayout = [this] { updateBarLayout(); };
    actions.metronomeChanged = [this] { if (metronomeChanged != nullptr) metronomeChanged(); };
    actions.partLabel = [this] (int part) { return getPartLabel (part); };
    // Reports whether the engine now has the wanted count. Asking for two loops while capturing
    // with one returns false; asking for the count already in place returns true.
    actions.setTwoLoops = [this] (bool two) { setTwoLoops (two); return engine.hasTwoParts() == two; };
    actions.exportLoops = [this] { if (exportLoops != nullptr) exportLoops(); };
    actions.confirm = [this] (const juce::String& title, const juce::String& message, std::function<void()> proceed)
    {
        // The dialog answers later. proceed runs only for result 1 and only while the view still
        // exists, since it may refer to parts of the view.
        showConfirmation (title, message, this,
                          [safe = juce::Component::SafePointer<RiffRecorderComponent> (this), proceed] (int result)
                          {
                              if (safe != nullptr && result == 1)
                                  proceed();
                          });
    };

    sceneFollow.sceneOfPart = [this] (int part)
    {
        // Scenes count from 0 but combo box ids from 1, since 0 means no selection: scene 2 is
        // item id 3. A stored scene that the box does not currently show as selected counts as
        // none and gives -1.
        const auto scene = setup.getSceneForPart (part);
        return scene >= 0 && getPart (part).scene.getSelectedId() == scene + 1 ? scene : -1;
    };
    // Without the hook the active scene is taken to be 0, as in applySetup.
    sceneFollow.getActiveScene = [this] { return getActiveScene != nullptr ? getActiveScene() : 0; };
    sceneFollow.switchScene = [this] (int scene) { if (switchScene != nullptr) switchScene (scene); };

    drumsCallOut.openChanged = [this] (bool open)
    {
        updateControlVisibility();

        if (! open)
            repaint();
    };

    controlsRefresh.relayout = [this] { resized(); };
    controlsRefresh.updateControlVisibility = [this] { updateControlVisibility(); };
    controlsRefresh.updateBarLayout = [this] { updateBarLayout(); };
    controlsRefresh.tempoChanged = [this] { if (tempoChanged != nullptr) tempoChanged(); };
    controlsRefresh.partDisplayName = [this] (int part) { return partDisplayName (part); };
    controlsRefresh.currentJamName = [this] { return currentJamName != nullptr ? currentJamName() : juce::String(); };
    controlsRefresh.linkedPresetNotice = [this] { return linkedPresetNotice(); };
}

//==============================================================================
void RiffRecorderComponent::setLoopDisplay (std::unique_ptr<JamLoopDisplay> display)
{
    // A null display is ignored so that loopDisplay stays valid; resized() and repaintRunningAreas
    // use it without a test.
    if (display == nullptr)
        return;

    removeChildComponent (loopDisplay.get());
    loopDisplay = std::move (display);
    addAndMakeVisible (*loopDisplay);
    // The new display was added on top of the controls and fills the view, so it must go behind
    // them.
    loopDisplay->toBack();
    resized();
}

void RiffRecorderComponent::setJamManager (std::unique_ptr<juce::Component> manager)
{
    // Null is allowed here and leaves the view without a panel. The old panel is detached before
    // the assignment below destroys it; the new one stays hidden until setJamManagerVisible shows
    // it.
    if (jamManager != nullptr)
        removeChildComponent (jamManager.get());

    jamManager = std::move (manager);

    if (jamManager != nullptr)
        addChildComponent (*jamManager);

    resized();
}

void RiffRecorderComponent::setRiffManager (RiffManager& library)
{
    // The first library stays for the life of the view, and later calls do nothing. Only its
    // address is kept, so it must outlive the view.
    if (jamLibrary != nullptr)
        return;

    jamLibrary = &library;
    sidebar.setVisible (true);
    sidebar.updateVisibility (jamManagerOpen);
    resizer->setVisible (! sidebar.isCollapsed());
    resizer->toFront (false);

    // Runs once, after jamLibrary is set and the sidebar is visible, so the handler can already
    // rely on both.
    if (onLibraryAttached != nullptr)
        onLibraryAttached (library);

    updateControlVisibility();
    titleIconButtons (*this);
    resized();
}

void RiffRecorderComponent::setJamManagerVisible (bool show)
{
    if (jamManager == nullptr)
        return;

    // Runs only on the step from closed to open, and before the flag changes; showing an open
    // panel again does not repeat it.
    if (show && ! jamManagerOpen && onJamManagerOpening != nullptr)
        onJamManagerOpening();

    jamManagerOpen = show;
    actions.setJamManagerOpen (show);
    jamManager->setVisible (show);
    doneButton.setVisible (show);

    // Closing shows the surface again, then hides what its rules hide.
    for (auto* c : getChildren())
        if (c != jamManager.get() && c != &doneButton && c != &sidebar && c != resizer.get())
            c->setVisible (! show);

    // jamManagerOpen must already be false here, because updateControlVisibility returns early
    // while the panel is open and would leave everything visible, such as part B's controls with a
    // single loop.
    if (! show)
        updateControlVisibility();

    sidebar.updateVisibility (jamManagerOpen);

    if (layoutChanged != nullptr)
        layoutChanged();

    resized();
    repaint();
}

void RiffRecorderComponent::setTopInset (std::optional<int> inset)
{
    // No inset given means 4 pixels. The value shifts the sidebar, its resizer and the content
    // down alike.
    const auto value = inset.value_or (4);

    if (value == topInset)
        return;

    topInset = value;
    resized();
    repaint();
}

JamSizeRules RiffRecorderComponent::sizeRules() const
{
    // Collects the current state into a plain value, so every limit that getSizeLimits derives
    // comes from the same moment.
    JamSizeRules r;
    r.looper = engine.isLooperMode();
    r.two = engine.hasTwoParts();
    r.barsA = engine.getPartBars (0);
    r.barsB = engine.getPartBars (1);
    r.library = jamLibrary != nullptr;
    r.sidebarCollapsed = sidebar.isCollapsed();
    r.sidebarScale = sidebar.getScale();
    r.sidebarShowsLoops = sidebar.showsLoops();
    r.loopsTreeRows = sidebar.countLoopsRows != nullptr ? sidebar.countLoopsRows() : 0;
    r.jamManagerOpen = jamManagerOpen;
    r.scenesShown = scenesShown;

    // There may be no primary display, for instance on a machine without a screen; the rules then
    // keep their default width.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        r.displayUserWidth = display->userArea.getWidth();

    return r;
}

RiffRecorderComponent::SizeLimits RiffRecorderComponent::getSizeLimits() const
{
    const auto rules = sizeRules();
    SizeLimits limits;
    limits.minimumWidth = rules.getMinimumWidth();
    limits.minimumHeight = rules.getBaseHeight();
    limits.flexibleHeight = rules.needsExtraHeight();
    limits.maximumHeight = rules.getMaximumHeight();
    limits.preferredWidth = rules.getPreferredWidth();
    return limits;
}

//==============================================================================
juce::String RiffRecorderComponent::getPartLabel (int part) const
{
    if (engine.isLooperMode())
        return juce::String ("Loop ") + (part == 1 ? "B" : "A");

    return partDisplayName (part);
}

void RiffRecorderComponent::setPartNames (const juce::StringArray& names)
{
    setup.setPartNames (names);
    refreshControls();
    resized();
}

juce::String RiffRecorderComponent::kitName (int bankKit)
{
    switch (bankKit)
    {
        case 1:  return "Acoustic Kit";
        case 2:  return "Metal Kit";
        case 3:  return "Modern Kit";
        case 4:  return "Hard Rock Kit";
        // Every number other than 1 to 4, 0 included, gets this name.
        default: return "Rock Kit";
    }
}

void RiffRecorderComponent::showStatus (const juce::String& text, std::optional<juce::Colour> colour)
{
    // The message is stamped with the same clock the timer uses, and the label is placed again
    // because its text has changed.
    header.showMessage (text, colour, now());
    layout.placeStatusLabel();
}

//==============================================================================
void RiffRecorderComponent::updatePageTabs()
{
    header.setPage (engine.isLooperMode());
}

void RiffRecorderComponent::setLoopMode (bool looper)
{
    // Already in the wanted mode: nothing is written or laid out again, so the tempo and the saved
    // jam stay untouched.
    if (engine.isLooperMode() == looper)
    {
        updateControlVisibility();
        return;
    }

    // A tempo from the loop's length, for a loop that becomes bars.
    JamLoopTempo tempoFromLoop;
    // Loop A gives the tempo when it exists, loop B only when A is empty.
    const auto tempoPart = engine.partHasLoop (0) ? 0 : 1;

    // Only the way from looper to song needs this: there a freely timed loop has to fit whole
    // bars. The tempo comes from its recorded seconds and the quarter notes per bar.
    if (! looper && engine.partHasLoop (tempoPart))
        tempoFromLoop = JamLoopTempo::forLoop (engine.getPartRecordedSeconds (tempoPart), transport.getQuarterNotesPerBar());

    const auto tempo = tempoFromLoop.bpm;
    const auto tempoBars = tempoFromLoop.bars;

    // The tempo changes only once the engine took the switch.
    if (! engine.setLooperMode (looper, tempo))
    {
        // The engine refused the switch. The transport still has its old tempo, and the tabs are
        // set back to the mode in force.
        showStatus ("Stop capture before changing loop mode", Palette::recordRed);
        updatePageTabs();
        return;
    }

    // A bar count above 0 marks that a tempo was found. With 120 BPM and 2 bars from loop B the
    // status reads "Tempo 120.0 BPM from loop B (2 bars)".
    if (tempoBars > 0)
    {
        transport.setBpm (tempo);
        showStatus ("Tempo " + juce::String (tempo, 1) + " BPM from loop " + (tempoPart == 1 ? "B" : "A") + " ("
                    + juce::String (tempoBars) + (tempoBars == 1 ? " bar)" : " bars)"));
    }

    setup.tempoWritten();

    if (writeTempoToSavedJam != nullptr)
        writeTempoToSavedJam();

    updatePageTabs();
    updateControlVisibility();
    refreshControls();
    resized();
    repaint();

    if (layoutChanged != nullptr)
        layoutChanged();
}

void RiffRecorderComponent::setTwoLoops (bool two)
{
    // Sets both buttons from the engine's count and not from the request, so after a refused click
    // the highlight returns to the button that holds.
    auto showCount = [this]
    {
        const auto isTwo = engine.hasTwoParts();
        JamControlLook::setToggle (header.oneLoop, ! isTwo);
        JamControlLook::setToggle (header.twoLoops, isTwo);
        JamControlLook::setProperty (header.oneLoop, StyleProperty::glow, ! isTwo);
        JamControlLook::setProperty (header.twoLoops, StyleProperty::glow, isTwo);
    };

    if (isCapturing() || engine.hasTwoParts() == two)
    {
        showCount();
        return;
    }

    engine.setTwoParts (two);
    // What is stored is the count the engine took, not the one asked for; the constructor reads it
    // back at the next start.
    UiSettings::setJamSectionBEnabled (engine.hasTwoParts());
    showCount();
    updateControlVisibility();
    refreshControls();
    updateBarLayout();
    resized();
    repaint();

    if (layoutChanged != nullptr)
        layoutChanged();
}

void RiffRecorderComponent::setScenesShown (bool shown)
{
    if (shown == scenesShown)
        return;

    scenesShown = shown;
    updateControlVisibility();
    resized();

    if (layoutChanged != nullptr)
        layoutChanged();
}

void RiffRecorderComponent::updateControlVisibility()
{
    sidebar.updateVisibility (jamManagerOpen);

    if (jamLibrary != nullptr)
        resizer->setVisible (! sidebar.isCollapsed());

    // The surface stays hidden under the open panel. The sidebar and resizer above are handled
    // first because they remain in use beside it.
    if (jamManagerOpen)
        return;

    const auto song = ! engine.isLooperMode();
    const auto two = engine.hasTwoParts();

    transportBar.setPage (! song);
    header.setRecEndsWithDub (engine.recEndsWithDub());
    JamControlLook::setVisible (header.recEnds, ! song);
    JamControlLook::setToggle (transportBar.drums, drumsCallOut.isOpen());
    JamControlLook::setProperty (transportBar.drums, StyleProperty::glow, drumsCallOut.isOpen());

    // The drum controls need both song mode and an open call-out, so switching to looper mode
    // hides them even with the call-out open.
    for (auto* c : drumControls.all())
        JamControlLook::setVisible (*c, song && drumsCallOut.isOpen());

    for (auto* p : { &partA, &partB })
    {
        // Part A is always shown, part B only with two loops. Name, bars and beat belong to song
        // mode, the scene box follows scenesShown in either mode, and the record and play buttons
        // appear in both.
        const auto shown = p->part == 0 || two;
        JamControlLook::setVisible (p->partName, song && shown);
        JamControlLook::setVisible (p->bars, song && shown);
        JamControlLook::setVisible (p->getBeatBox(), song && shown);
        JamControlLook::setVisible (p->scene, scenesShown && shown);
        JamControlLook::setVisible (p->loopRec, shown);
        JamControlLook::setVisible (p->loopPlay, shown);
    }

    drumControls.showFills (engine.getDrumFills());
    updateKeyHints();
}

void RiffRecorderComponent::updateKeyHints()
{
    // Without hints the transport bar gets more room.
    if (const auto on = JamKeyHints::update (partA, partB, transportBar, engine.isLooperMode()); on != keyHintsWereOn)
    {
        // Remembered so that the layout runs again only when the hints are switched, not on each
        // visibility update.
        keyHintsWereOn = on;
        resized();
    }
}

//==============================================================================
juce::String RiffRecorderComponent::linkedPresetNotice() const
{
    // The notice needs the library, the jam's name and the preset's name; with one of them missing
    // there is nothing to compare and it is empty.
    if (jamLibrary == nullptr || currentPresetName == nullptr || currentJamName == nullptr)
        return {};

    return JamViewMenus::linkedPresetNotice (*jamLibrary, currentJamName(), currentPresetName());
}

void RiffRecorderComponent::refreshControls()
{
    controlsRefresh.refresh();
}

void RiffRecorderComponent::refreshWaveforms()
{
    if (loopDisplay != nullptr)
        loopDisplay->refreshWaveforms();
}

void RiffRecorderComponent::updateBarLayout()
{
    const auto barsA = engine.getPartBars (0);
    // With one loop B counts as 0 bars, so a change of loop count is noticed too: 4 and 4 bars
    // become 4 and 0. Comparing with the last values keeps repeated calls from laying out again.
    const auto barsB = engine.hasTwoParts() ? engine.getPartBars (1) : 0;

    if (barsA == layoutBars[0] && barsB == layoutBars[1])
        return;

    layoutBars[0] = barsA;
    layoutBars[1] = barsB;
    resized();
    repaint();

    if (layoutChanged != nullptr)
        layoutChanged();
}

//==============================================================================
void RiffRecorderComponent::showPartNameMenu (int part)
{
    JamViewMenus::sectionMenu (partDisplayName (part)).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getPart (part).partName),
                        [safe = juce::Component::SafePointer<RiffRecorderComponent> (this), part] (int id)
                        {
                            // 0 means the menu was dismissed. Item ids start at 1, so id 3 is the
                            // name at index 2.
                            if (safe == nullptr || id <= 0)
                                return;

                            const auto chosen = JamViewMenus::sectionNames()[id - 1];

                            // Choosing the current name again writes nothing to the saved jam.
                            if (chosen.isEmpty() || chosen == safe->setup.getPartNames()[part])
                                return;

                            safe->setup.setPartName (part, chosen);

                            if (safe->writeTempoToSavedJam != nullptr)
                                safe->writeTempoToSavedJam();

                            safe->refreshControls();
                            safe->repaint();
                        });
}

void RiffRecorderComponent::sceneChosen (int part)
{
    auto& box = getPart (part).scene;
    // Back from item id to scene number: id 3 is scene 2, and an empty selection becomes -1.
    const auto id = box.getSelectedId() - 1;
    setup.setSceneForPart (part, id);
    // Read back from setup so the box takes its colour from the scene actually stored.
    const auto scene = setup.getSceneForPart (part);
    setSceneBoxColour (box, scene);
    sceneFollow.forget();
    followPartScene();
}

//==============================================================================
void RiffRecorderComponent::applySetup (const RiffManager::Jam& jam)
{
    setup.applyParts (jam, getActiveScene != nullptr ? getActiveScene() : 0);
    actions.leadIn = true;
    sceneFollow.forget();
    updatePageTabs();
    updateControlVisibility();

    // A jam without a setup still gets its part settings applied above, but the tempo stays as it
    // is.
    if (! jam.hasSetup)
        return;

    // A write-back still waiting is settled before applyTempo brings in the jam's own tempo. The
    // hook is tested first, so the pending mark is not taken when nobody could write it.
    if (writeTempoToSavedJam != nullptr && setup.takePendingWriteBack())
        writeTempoToSavedJam();

    setup.applyTempo (jam);

    if (tempoChanged != nullptr)
        tempoChanged();
}

//==============================================================================
bool RiffRecorderComponent::seekAt (juce::Point<int> point)
{
    const auto two = engine.hasTwoParts();
    // The strips and bar grids in view coordinates, each with its part; the first area that holds
    // the point and whose part has a loop wins.
    const std::pair<juce::Rectangle<int>, int> areas[] { { geometry.strip[0], 0 }, { geometry.strip[1], 1 },
                                                         { geometry.barGrid[0], 0 }, { geometry.barGrid[1], 1 } };

    for (auto& [area, part] : areas)
    {
        if (part == 1 && ! two)
            continue;

        // The click becomes a fraction of the loop. In an area starting at x = 100 and 400 wide, a
        // click at 300 gives 200 / 400 = 0.5. The right edge lies outside the area, so the
        // fraction stays below 1.
        if (area.getWidth() > 0 && area.contains (point) && engine.partHasLoop (part))
            return actions.seek (part, (double) (point.x - area.getX()) / (double) area.getWidth());
    }

    return false;
}

void RiffRecorderComponent::showLoopMenu (int part)
{
    // 1 - part is the other loop: 0 gives 1 and 1 gives 0. The menu names both, and copying goes
    // from the clicked loop to the other.
    JamViewMenus::loopMenu (engine.partHasLoop (part), ! isCapturing(), getPartLabel (part), getPartLabel (1 - part))
        .showMenuAsync (juce::PopupMenu::Options(),
                        [safe = juce::Component::SafePointer<RiffRecorderComponent> (this), part] (int id)
                        {
                            if (safe == nullptr)
                                return;

                            if (id == JamViewMenus::copyToOther)
                                safe->actions.copyPart (part, 1 - part);
                            else if (id == JamViewMenus::clearPart)
                                safe->actions.confirmClearPart (part);
                            else if (id == 3 && safe->getPartDrops() != nullptr)
                                safe->getPartDrops()->addAudioToPart (part);
                        });
}

void RiffRecorderComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // Tested before the left button, because on macOS a Ctrl-click is both; the return keeps a
    // menu click from also seeking.
    if (e.mods.isPopupMenu())
    {
        if (geometry.strip[0].contains (p))
            showLoopMenu (0);
        else if (engine.hasTwoParts() && geometry.strip[1].contains (p))
            showLoopMenu (1);

        return;
    }

    if (e.mods.isLeftButtonDown())
        seekAt (p);
}

bool RiffRecorderComponent::keyPressed (const juce::KeyPress& key)
{
    // Keys typed into a text field belong to that field and must not start or stop the jam.
    if (SM::isTextEntryFocused())
        return false;

    const auto action = SM::actionForKey (key);

    if (action == SM::noAction)
        return false;

    // With the panel open, play, stop and record are not handled here and go to performAction like
    // the other actions. Returning false lets a parent component have the key.
    if (! jamManagerOpen)
    {
        switch (action)
        {
            case SM::play:   actions.playPause(); return true;
            case SM::stop:   actions.stop(); return true;
            case SM::record: actions.record(); return true;
            default: break;
        }
    }

    return performAction != nullptr && performAction (action);
}

//==============================================================================
void RiffRecorderComponent::timerCallback()
{
    if (! isShowing())
        drumsCallOut.dismiss();

    // During such an interaction only the capture and the part's scene are followed; refreshes,
    // repaints and onTick wait. Capture tracking is left out while the count-in runs.
    if (ToolPanelLook::inNativeInteraction (*this))
    {
        if (! engine.isCountingIn())
            actions.trackCapture();

        followPartScene();
        return;
    }

    const auto t = now();
    // Decided once, before refreshControls, since the test compares the engine's state with the
    // one the last refresh saw.
    const auto refresh = ! restsOutOfSight();

    if (refresh)
        refreshControls();

    followPartScene();

    if (refresh)
        refreshWaveforms();

    if (refresh && loopDisplay != nullptr)
        loopDisplay->tick (t);

    // Called even when the refreshes are skipped, so work that hangs on the tick goes on while the
    // view is hidden.
    if (onTick != nullptr)
        onTick (t);

    // A due write-back waits until the view is showing, and is asked about again on the next tick.
    if (setup.isTempoWriteBackDue (t) && isShowing() && writeTempoToSavedJam != nullptr)
        writeTempoToSavedJam();

    if (refresh)
        repaintRunningAreas();
}

// Hidden, stopped or paused, with the last refresh seeing it so: nothing of
// the view can change on screen, and the click's follow is settled.
bool RiffRecorderComponent::restsOutOfSight() const
{
    // The comparison with the last seen state gives a hidden view one more refresh after a change:
    // when recording turns idle the states differ, so the controls are refreshed once and then
    // rest.
    const auto state = engine.getState();
    return ! isShowing() && state == controlsRefresh.getLastState() && ! controlsRefresh.hasReportedRunning()
           && ! isJamRunning() && JamState::isAnyOf (state, { JamState::idle, JamState::paused }) && ! engine.isRecordNextPending();
}

void RiffRecorderComponent::repaintRunningAreas()
{
    const auto state = engine.getState();

    // Relies on the order of the JamState values: each state from countingIn to overdubbing counts
    // as running.
    if (state >= JamState::countingIn && state <= JamState::overdubbing)
    {
        // Empty rectangles do not count in a union, so an absent part B does not stretch the area.
        // The result can be given to the display unchanged because the display fills the view from
        // its origin.
        auto area = geometry.strip[0].getUnion (geometry.strip[1]).getUnion (geometry.partRow[0])
                        .getUnion (geometry.partRow[1]).getUnion (geometry.barGrid[0]).getUnion (geometry.barGrid[1]);
        loopDisplay->repaint (area.expanded (2));
    }

    if (JamState::isAnyOf (state, { JamState::overdubbing, JamState::recording, JamState::countingIn,
                                    JamState::waitingForSignal }))
        repaint (header.statusLabel.getBounds().expanded (24, 4));
}

//==============================================================================
void RiffRecorderComponent::paint (juce::Graphics& g)
{
    // Fills every pixel, as an opaque component must, even when the panel is open and the rest is
    // left out.
    g.fillAll (Palette::darkest);

    if (jamManagerOpen)
        return;

    g.setColour (Palette::outline);

    for (int i = 0; i < 2; ++i)
        if (! layout.getDivider (i).isEmpty())
            g.fillRect (layout.getDivider (i));

    for (auto& card : { geometry.waveformCard, geometry.partCard[0], geometry.partCard[1] })
        ControlStyles::paintPanel (g, card);

    // In looper mode the headings are painted here, since the part name buttons are hidden then.
    // An empty row belongs to a part that is not shown.
    if (engine.isLooperMode())
        for (int p = 0; p < 2; ++p)
            if (! geometry.partRow[p].isEmpty())
            {
                ControlStyles::paintPanel (g, geometry.partRow[p]);
                g.setColour (Palette::textSecondary);
                g.setFont (headingFont (13.0f, juce::Font::bold));
                g.drawText (p == 0 ? "LOOP A" : "LOOP B", geometry.partRow[p].reduced (10).withHeight (24),
                            juce::Justification::centredLeft, false);
            }

    g.setColour (Palette::outline);

    for (auto& s : geometry.separator)
        if (! s.isEmpty())
            g.fillRect (s);
}

void RiffRecorderComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so the hints lie on top of the controls they belong to.
    KeyHints::paint (g, *this);
}

void RiffRecorderComponent::resized()
{
    const auto bounds = getLocalBounds();
    auto reserved = 0;

    if (jamLibrary == nullptr)
    {
        sidebar.setBounds ({});
        resizer->setBounds ({});
        sidebar.setTransform ({});
    }
    else
    {
        // The width the sidebar takes from the content; it moves the left edge below and shortens
        // the width by the same amount.
        reserved = sidebar.reservedWidth();
        const auto collapsed = sidebar.isCollapsed();
        const auto scale = collapsed ? 1.0f : sidebar.getScale();
        const auto panelWidth = collapsed ? 48 : 224;
        // The height is divided by the scale that the transform multiplies in again: a view 608
        // high at scale 1.5 gives 600 / 1.5 = 400, shown as 600. At least 1 keeps it valid in a
        // very small view.
        const auto panelHeight = juce::jmax (1, juce::roundToInt ((float) (bounds.getHeight() - 8) / scale));
        sidebar.setBounds (0, 0, panelWidth, panelHeight);
        // Scaled first and moved after, so the 16 pixel margin and the top inset are not scaled.
        sidebar.setTransform (juce::AffineTransform::scale (scale).translated (16.0f, (float) topInset));

        auto s = 1.0f;

        // Multiplies the scales of this view and its parents. The determinant is the area factor,
        // so its root is the scale: 4 gives 2.
        for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
            s *= juce::jmax (0.01f, c->getTransform().getDeterminant() > 0.0f ? std::sqrt (c->getTransform().getDeterminant()) : 1.0f);

        // Divided by the total scale so the handle looks about 28 pixels large however the view is
        // scaled: at 0.5 it is 56 here. It does not go below 16.
        const auto size = juce::jmax (16, juce::roundToInt (28.0f / s));
        const auto covered = juce::roundToInt ((float) panelWidth * scale);
        // Puts the handle in the sidebar's lower right corner. At scale 1.5 the sidebar covers 224
        // * 1.5 = 336, so a handle of 28 starts at 16 + 336 - 28 = 324 and ends at the sidebar's
        // edge, 352.
        resizer->setBounds (16 + covered - size, topInset + bounds.getHeight() - 8 - size, size, size);
        resizer->toFront (false);
    }

    const auto x0 = bounds.getX() + 32 + reserved;
    const auto y0 = bounds.getY() + topInset + 4;
    const auto w0 = juce::jmax (0, bounds.getWidth() - 64 - reserved);
    // Content grows no taller than the base height allows: a view 600 high with a base height of
    // 500 gives 500 - 28 = 472.
    const auto h0 = juce::jmax (0, juce::jmin (bounds.getHeight(), getBaseHeight()) - 28);
    const juce::Rectangle<int> content (x0, y0, w0, h0);

    loopDisplay->setBounds (getLocalBounds());

    if (jamManagerOpen)
    {
        for (auto* c : header.all())
            c->setBounds ({});

        if (jamManager != nullptr)
            jamManager->setBounds (content);

        doneButton.setBounds (x0 + w0 - 96, y0, 96, 32);
        // The button overlaps the panel's top right corner, so it is raised above it, without
        // taking the keyboard focus.
        doneButton.toFront (false);
        // Returning here keeps the last geometry; it is compared again when the panel closes.
        return;
    }

    JamViewLayout::Options o;
    o.looper = engine.isLooperMode();
    o.two = engine.hasTwoParts();
    o.scenesShown = scenesShown;
    o.keyHintsOn = SM::areKeyHintsShown();

    auto area = content;
    layout.layoutHeader (area.removeFromTop (juce::jmin (h0, 26)), o);
    area.removeFromTop (8);

    // In looper mode both loops weigh the same. The minimum of 1 keeps the sum used as divisor
    // above 0.
    const auto barsA = o.looper ? 1 : juce::jmax (1, engine.getPartBars (0));
    const auto barsB = o.looper ? 1 : juce::jmax (1, engine.getPartBars (1));
    // Song mode shares the width by bars: 4 and 2 bars in 900 pixels give B 2 * 900 / 6 = 300 and
    // A 600. A takes what is left, so a rounding remainder leaves no gap, and it gets everything
    // when there is one loop.
    const auto widthB = o.two ? barsB * area.getWidth() / (barsA + barsB) : 0;
    const auto widthA = area.getWidth() - widthB;

    const auto newGeometry = layout.layoutParts (area, widthA, widthB, o);
    transportBar.tempo.setVisible (! o.looper);

    // The display hears of the geometry only when it differs, so repeated layouts at the same size
    // cost it nothing.
    if (newGeometry != geometry)
    {
        geometry = newGeometry;
        loopDisplay->geometryChanged (geometry);
    }
}
