/*
 * Joins the view, the recorder, the library and the automatic save through callbacks, so that each
 * of them can work without knowing the others. The view's tick drives the regular save; a picked
 * row goes through loadJam, which saves the current take, loads the picked one, applies its setup
 * to the view and then marks that state as saved. Once a Jam Manager is linked, its edits come
 * back through jamManagerEdited. Saves can reorder the library, so a jam is found again by its
 * identity after one, not by its old index.
 */
#include "jam/JamSessions.h"
#include "app/Diagnostics.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "jam/JamEditorFields.h"
#include "jam/JamLoopSurface.h"
#include "jam/JamSessionsList.h"
#include "jam/RiffEditorComponent.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/JamRecorderExchange.h"
#include "sources/Metronome.h"
#include "sources/RiffRecorder.h"
#include "look/Palette.h"

namespace
{
    juce::uint32 now()   { return juce::Time::getMillisecondCounter(); }
}

JamSessions::JamSessions (RiffRecorderComponent& v, RiffManager& l, RiffRecorder& r, Transport& transport, Metronome& m)
    : view (v), library (l), looper (r), metronome (m), autosave (l, r)
{
    // The view takes ownership of the list and the loop display; the plain pointers are taken
    // before the move, because the unique_ptr is empty after it.
    auto list = std::make_unique<JamSessionsList> (library, view.getSidebar().groupFilter);
    sessionsList = list.get();
    view.getSidebar().setSessionsList (std::move (list));

    auto surface = std::make_unique<JamLoopSurface> (looper, transport);
    loopSurface = surface.get();
    view.setLoopDisplay (std::move (surface));

    // The hooks are set before the first refresh: refreshRows asks currentJamIndex whether the New
    // jam row may show, and without that hook it would take it that no saved jam is loaded.
    wireAutosave();
    wireSessionsList();
    wireView();

    sessionsList->refreshRows();
    refreshSceneChoices();
    // Marked last, after the scene boxes are filled, so the state at the start counts as saved and
    // not as a change.
    autosave.markSaved();
    view.addKeyListener (this);
}

JamSessions::~JamSessions()
{
    // The view outlives this object. Its listeners and the hooks that captured this are taken off
    // here, or the next tick, key or search edit would call into a destroyed object.
    view.removeKeyListener (this);
    view.getSidebar().removeSearchListener (this);
    view.onJamManagerOpening = nullptr;
    view.onJamManagerDone = nullptr;
    view.onTick = nullptr;
    view.writeTempoToSavedJam = nullptr;
    view.writeBarsToSavedJam = nullptr;
    view.currentJamName = nullptr;
    view.getSidebar().onGroupFilterChanged = nullptr;
}

void JamSessions::status (const juce::String& text, bool failure)
{
    view.showStatus (text, failure ? Palette::recordRed : Palette::accent);
}

//==============================================================================
void JamSessions::wireAutosave()
{
    // Builds a jam from two sources: the recorder gives its part, then the view adds its setup to
    // the same jam. jamManagerEdited uses the same function to compare the playing state with an
    // edited jam.
    autosave.captureJam = [this]
    {
        auto jam = captureJamFromRecorder (looper);
        view.captureSetup (jam);
        return jam;
    };
    autosave.isCapturing = [this] { return view.isCapturing(); };
    // After clear-all the saved loops stay as they were until a deliberate save.
    autosave.isHeldBack = [this] { return view.getActions().clearedSinceSave(); };
    autosave.currentPresetName = [this] { return view.currentPresetName != nullptr ? view.currentPresetName() : juce::String(); };
    autosave.showStatus = [this] (const juce::String& text, bool failure) { status (text, failure); };
    autosave.onSaved = [this] { sessionsList->rebuild(); };
    autosave.onNewJam = [this] { startedNewJam(); };
}

void JamSessions::wireSessionsList()
{
    auto& takeSave = autosave.getTakeSave();
    // The index is asked for on each call instead of being stored, since saving, renaming or
    // deleting can move the loaded jam to another place in the library.
    sessionsList->currentJamIndex = [&takeSave] { return takeSave.findLoadedJam(); };
    sessionsList->pickJam = [this] (int index) { loadJam (index); };
    sessionsList->onLibraryChanged = [this] { view.repaint(); };
    sessionsList->onCurrentJamDeleted = [&takeSave] { takeSave.forgetLoadedJam(); };
}

void JamSessions::wireView()
{
    auto& sidebar = view.getSidebar();
    sidebar.addSearchListener (this);
    sidebar.onGroupFilterChanged = [this] { sessionsList->rebuild(); };

    view.onTick = [this] (juce::uint32 nowMs)
    {
        // An edit made in the manager during a take has so far changed just the bars. Once the
        // capture is over the rest is applied, and this must come before the save below, which
        // would otherwise write the old setup over the edit.
        if (managerEditPending && ! view.isCapturing() && linkedManager != nullptr)
            jamManagerEdited();

        autosave.autosave (nowMs, false);
    };
    view.writeTempoToSavedJam = [this] { autosave.writeTempoToSavedJam(); };
    view.writeBarsToSavedJam = [this] { autosave.writeBarsToSavedJam(); };
    // The take's jam, the one the Jam Manager's attachment named until now.
    view.currentJamName.replace ([this] { return library.getJamName (autosave.getTakeSave().findLoadedJam()); });

    loopSurface->completeLayout = [this] (JamLoopSurface::Layout& layout)
    {
        // Each part's header starts with its scene box when that is visible and has a width, else
        // with its name. If the name is hidden too, an empty rectangle tells the surface that
        // there is no lead.
        for (int p = 0; p < 2; ++p)
        {
            auto& part = view.getPart (p);
            const auto& lead = part.scene.isVisible() && part.scene.getWidth() > 0 ? static_cast<juce::Component&> (part.scene)
                                                                                     : static_cast<juce::Component&> (part.partName);
            layout.headerLead[(size_t) p] = lead.isVisible() ? lead.getBounds() : juce::Rectangle<int>();
        }

        layout.statusLabel = view.getHeader().statusLabel.getBounds();
    };
    loopSurface->readParts = [this]
    {
        // Starts from the surface's present values, so fields that are not set here keep what they
        // had.
        JamLoopSurface::Parts parts = loopSurface->getParts();
        parts.names = { view.getPartNames()[0], view.getPartNames()[1] };
        parts.scene = { view.getSceneForPart (0), view.getSceneForPart (1) };
        parts.scenesShown = view.areScenesShown();
        parts.dropHoverPart = view.getDropHoverPart();

        for (int p = 0; p < 2; ++p)
        {
            const auto key = ShortcutManager::getKey (p == 0 ? ShortcutManager::loopARec : ShortcutManager::loopBRec);
            parts.recordKeys[(size_t) p] = key.isValid() ? ShortcutManager::describeKey (key) : juce::String();
        }

        return parts;
    };
}

void JamSessions::sidebarSearchChanged()
{
    auto& sidebar = view.getSidebar();
    // The search box serves both tabs. While the loops show, the sessions get an empty text, so a
    // search for a loop does not leave the sessions filtered.
    sessionsList->setSearchText (sidebar.showsLoops() ? juce::String() : sidebar.search.getText());
}

//==============================================================================
void JamSessions::startedNewJam()
{
    // Both parts start on the scene that plays now, or on the first when nobody can tell, so a New
    // jam does not begin with a scene change.
    const int scene = view.getActiveScene != nullptr ? view.getActiveScene() : 0;
    view.setPartNames ({ "Verse", "Chorus" });
    view.setSceneForPart (0, scene);
    view.setSceneForPart (1, scene);
    refreshSceneChoices();
    view.setTwoLoops (false);
    metronome.setCountInBars (1);
    looper.setDrumFills (UiSettings::getJamDrumFills());
    view.getActions().resetJamState();

    if (view.tempoChanged != nullptr)
        view.tempoChanged();

    // A New jam has no group, so a group filter would hide its row. "Ungrouped" shows it and is
    // kept. This must precede refreshRows, which reads the filter, and selectNewJamRow, which
    // needs the row to exist.
    if (sessionsList->getFilterId() >= JamSessionRows::firstGroup)
        view.getSidebar().groupFilter.setSelectedId (JamSessionRows::allSessions, juce::dontSendNotification);

    sessionsList->refreshRows();
    sessionsList->selectNewJamRow();
    view.refreshControls();
    view.refreshWaveforms();
}

void JamSessions::refreshSceneChoices()
{
    auto captions = view.getSceneLabels != nullptr ? view.getSceneLabels() : juce::StringArray();
    // Brings the list to exactly four entries: extra captions are cut and missing ones become
    // empty, so the loops below can index 0 to 3.
    captions.removeRange (4, captions.size());

    while (captions.size() < 4)
        captions.add ({});

    bool shown = false;

    for (auto& c : captions)
        shown = shown || c.trim().isNotEmpty();

    // A rig without scene names still has its first scene.
    if (! shown && view.getSceneLabels != nullptr)
    {
        captions.set (0, "Scene A");
        shown = true;
    }

    for (int p = 0; p < 2; ++p)
    {
        auto& box = view.getPart (p).scene;
        const int chosen = view.getSceneForPart (p);
        // Clearing and refilling send no change message; otherwise rebuilding the box would look
        // like the user choosing another scene.
        box.clear (juce::dontSendNotification);

        for (int scene = 0; scene < 4; ++scene)
        {
            // Item ids are the scene plus one, because a combo box uses id 0 for "nothing
            // selected".
            if (captions[scene].trim().isNotEmpty())
                box.addItem (captions[scene].trim(), scene + 1);
            else if (scene == chosen)
            {
                // A chosen scene that lost its caption stays visible but can't be picked again:
                // scene 2 is listed as "Scene C (unavailable)" with id 3. Without this item the
                // box would go blank and hide the part's setting.
                box.addItem ("Scene " + juce::String::charToString ((juce::juce_wchar) ('A' + scene)) + " (unavailable)", scene + 1);
                box.setItemEnabled (scene + 1, false);
            }
        }

        // A part without a scene (-1) gives id 0, which leaves the box empty, and the colour is
        // then set for -1 too.
        box.setSelectedId (chosen + 1, juce::dontSendNotification);
        setSceneBoxColour (box, box.getSelectedId() > 0 ? chosen : -1);
    }

    view.setScenesShown (shown);

    if (linkedManager != nullptr)
        linkedManager->refreshSceneChoices();
}

void JamSessions::refreshPresetChoices()
{
    if (linkedManager != nullptr)
        linkedManager->refreshPresetChoices();
}

void JamSessions::enterJam (const juce::String& presetName)
{
    // Comes before the autosave's step, which may start a New jam through onNewJam; the boxes then
    // already match the present scenes.
    refreshSceneChoices();
    autosave.enterJam (presetName, now());
}

void JamSessions::leaveJam (const juce::String& presetName)
{
    autosave.leaveJam (presetName, now(), juce::Time::getCurrentTime());
}

void JamSessions::saveAtQuit()
{
    // A running capture is ended first, so that what gets saved is a finished take and not one
    // still being recorded.
    if (view.isCapturing())
        looper.stop();

    autosave.saveOrRescue (now(), juce::Time::getCurrentTime());
}

bool JamSessions::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Delete means the selected jam only where the sessions list shows.
    if (key == juce::KeyPress (juce::KeyPress::deleteKey))
        return sessionsList->deleteSelectedJam();

    // False passes the key on to other handlers. The comparison includes modifiers, so
    // Shift+Delete is not taken as Delete.
    return false;
}

bool JamSessions::loadJam (int index)
{
    // Looked up before the save, while the index still means the row that was picked.
    const auto picked = library.getJam (index);

    if (! picked)
        return false;

    // The take in the looper first; that save may add or move entries.
    if (! autosave.autosave (now(), true))
    {
        status ("Not loaded: the jam playing now could not be saved first.", true);
        return false;
    }

    // The save above may have added or moved entries, so index 2 could now be another jam. The
    // storage id and name lead to the picked one, and a negative result means it is gone.
    const int target = library.findJam (picked->storageId, picked->name);

    if (target < 0)
        return false;

    if (! autosave.getTakeSave().load (target))
    {
        status ("Could not load all loops. Current take kept; stop capture and check the WAV files.", true);
        return false;
    }

    // Read again from the library at its new place, after the load succeeded; the setup is applied
    // only now, so a failed load leaves the view as it was.
    const auto jam = *library.getJam (target);
    view.applySetup (jam);
    refreshSceneChoices();

    if (jam.preset.isNotEmpty() && view.loadPresetByName != nullptr)
        view.loadPresetByName (jam.preset);

    view.getActions().resetJamState();
    // Follows applySetup and the preset change, so the state just loaded becomes the one later
    // changes are measured against. Marked earlier, the load itself could count as an edit.
    autosave.markSaved();
    sessionsList->rebuild();
    view.refreshControls();
    view.refreshWaveforms();
    status ((jam.hasA || jam.hasB ? "Loaded  " : "Loaded settings  ") + jam.name, false);
    return true;
}

void JamSessions::linkJamManager (RiffEditorComponent& manager)
{
    // The hooks below keep a reference to the manager and the pointer is used without a check in
    // several of them, so the manager must exist for as long as they can be called.
    linkedManager = &manager;
    manager.shareTakeSave (autosave.getTakeSave());

    // After the attachment's own step, which this one calls last.
    manager.onLoaded.replace ([this, &manager, loaded = manager.onLoaded]
    {
        // The manager can load a jam by itself, without loadJam. This does the same closing steps,
        // so the automatic save does not take the loaded state for an unsaved change.
        const int index = manager.findLoadedJam();

        if (library.getJam (index))
        {
            view.getActions().resetJamState();
            autosave.markSaved();
            refreshSceneChoices();
            sessionsList->rebuild();
        }

        if (loaded != nullptr)
            loaded();
    });

    // The autosave's forced save takes the place of the attachment's own.
    manager.saveCurrentTake.replace ([this] { return autosave.autosave (now(), true); });
    manager.onChanged = [this] { jamManagerEdited(); };
    manager.onSelectedJamGone = [this] { if (view.isJamManagerOpen()) view.setJamManagerVisible (false); };

    view.onJamManagerOpening = [this] { jamManagerOpening(); };
    view.onJamManagerDone = [this]
    {
        // DONE loads the selected jam even if it is the one in the looper. With no valid selection
        // nothing is loaded.
        const int index = linkedManager->getSelectedJamIndex();

        if (library.getJam (index))
            linkedManager->selectAndLoadJam (index);
    };

    // A row's button opens the manager on that jam, or closes it.
    sessionsList->isJamManagerOpen = [this] { return view.isJamManagerOpen(); };
    sessionsList->editJam = [this, &manager] (int index)
    {
        if (view.isJamManagerOpen())
        {
            view.setJamManagerVisible (false);
        }
        else
        {
            manager.selectJam (index);
            view.setJamManagerVisible (true);
        }

        // The rows' buttons show whether the manager is open, in their tooltip and glow, so they
        // are refreshed after either branch.
        sessionsList->refreshRows();
    };
    sessionsList->refreshRows();

    // While the Jam Manager is open a picked row only selects the jam there.
    sessionsList->pickJam.replace ([this, &manager] (int index)
    {
        if (view.isJamManagerOpen())
            manager.selectJam (index);
        else
            loadJam (index);
    });
}

void JamSessions::jamManagerOpening()
{
    // The library holds the take as it is now, so the manager's edits start
    // from it; then it shows the library's selected jam (the first when
    // none), the one selected before that save when there was one.
    const auto chosen = library.getJam (library.getSelectedJam());
    autosave.autosave (now(), true);

    // With an earlier choice the jam is found again by identity, as its index may have shifted in
    // the save. With none, the selection that the save itself left is used.
    const int selected = chosen ? library.findJam (chosen->storageId, chosen->name) : library.getSelectedJam();
    linkedManager->selectJam (library.getJam (selected) ? selected : 0);
}

void JamSessions::jamManagerEdited()
{
    // An edit of the jam in the looper is heard and shown at once, and the
    // next automatic save keeps it instead of the state before the edit.
    const int index = linkedManager->getSelectedJamIndex();
    const auto jam = library.getJam (index);

    // Acts only if the edited jam is the loaded one and its setup differs from what plays. An edit
    // of another jam must not reach the looper, and equal texts mean there is nothing to apply.
    if (jam && index == autosave.getTakeSave().findLoadedJam()
         && JamAutosave::setupText (*jam) != JamAutosave::setupText (autosave.captureJam()))
    {
        looper.setPartBars (0, jam->barsA);
        looper.setPartBars (1, jam->barsB);

        // During a take only the bars can change; the rest follows when it ends.
        managerEditPending = view.isCapturing();

        if (! managerEditPending)
        {
            // The recorder and the view both get the edited jam, because captureJam reads from
            // both: if one kept the old values, the next save would mix the two states.
            applyJamToRecorder (looper, *jam);
            view.dropTempoWriteBack();
            view.applySetup (*jam);
            refreshSceneChoices();
            view.refreshControls();
            view.refreshWaveforms();
        }
    }

    // Done in every case, since an edit of a jam that is not playing can still change what its row
    // says.
    sessionsList->rebuild();
    view.resized();
    view.repaint();
}
