/*
 * Owns the one Practice view and moves it between the compact panel of the main view and the
 * Practice window. The view reaches the rig only through the hooks set in installHooks(), and mode
 * changes decide whether it shows, plays and loads presets. Where the view is follows from its
 * parent component, so each move must reparent it before the panel height is asked for again. The
 * window keeps a plain view of a component it does not own, which is why it is emptied before the
 * view is deleted.
 */
#include "ui/PracticeViewHost.h"
#include "audio/AudioEngine.h"
#include "controls/ActionDispatcher.h"
#include "ui/main/PresetController.h"
#include "rig/PresetLibrary.h"
#include "ui/main/SceneCommands.h"
#include "rig/SceneEngine.h"
#include "ui/main/SetlistController.h"
#include "sources/JamState.h"
#include "tools/MetronomeComponent.h"
#include "tools/SetlistManager.h"
#include "ui/MainViewModes.h"
#include "ui/MainWindow.h"

namespace
{
    // The full window's content, unscaled.
    constexpr int fullWidth = 1040, fullHeight = 580;

    // The compact panel: with a backing track the waveform shows too.
    constexpr int panelWithTrack = 254, panelWithoutTrack = 146;
}

PracticeViewHost::PracticeViewHost (juce::Component& view, Services s)
    : mainView (view), services (s), windows (s.windows)
{
    services.practiceLibrary.addListener (this);
    services.journal.addListener (this);
}

PracticeViewHost::~PracticeViewHost()
{
    // The listeners go first, so that no reload can rebuild the view during destruction. The
    // window belongs to DetachedWindows and can outlive this host, so it must let go of the view
    // before the members are destroyed.
    services.journal.removeListener (this);
    services.practiceLibrary.removeListener (this);

    if (auto* window = windows.getWindow (DetachedWindows::practice))
        window->setViewComponent (nullptr);
}

void PracticeViewHost::dropPracticeComponent()
{
    if (practiceComponent == nullptr)
        return;

    // Comes before the window is hidden and the view deleted, so the view already knows to discard
    // its work when those steps reach it.
    practiceComponent->abandonUnsavedWork();

    if (auto* window = windows.getWindow (DetachedWindows::practice))
    {
        windows.hide (DetachedWindows::practice);
        window->setViewComponent (nullptr);
    }

    // The remembered preset belonged to a song of the old view; cleared with it, the next PRACTICE
    // does not bring that preset back.
    practiceComponent.reset();
    rememberedPracticePreset.clear();

    if (onContentSizeChanged != nullptr)
        onContentSizeChanged();
}

void PracticeViewHost::replacePracticeComponent()
{
    if (practiceComponent == nullptr)
        return;

    // Read before the drop, which hides the window. A window hidden by a minimise does not count
    // as showing, so its view comes back docked.
    const auto inWindow = isPracticeWindowShowing();
    dropPracticeComponent();

    // Outside PRACTICE nothing is rebuilt; the next ensurePracticeComponent() makes the view on
    // the new content.
    if (services.modes.getMode() != MainViewModes::practice)
        return;

    if (inWindow)
        showPracticeWindow (false);
    else
        ensurePracticeComponent().setVisible (! services.modes.isMiniMode());

    if (onContentSizeChanged != nullptr)
        onContentSizeChanged();
}

//==============================================================================
PracticeComponent& PracticeViewHost::ensurePracticeComponent()
{
    if (practiceComponent != nullptr)
        return *practiceComponent;

    // The hooks are set before the saved state is restored, so that whatever the restore asks for
    // can reach the rig. onLayoutChanged is set only afterwards, so the restore itself reports no
    // height change.
    auto view = std::make_unique<PracticeComponent> (services.engine.practicePlayer, services.practiceLibrary, services.journal);
    installHooks (*view);
    view->setCompactMode (true);
    view->restoreSavedState();
    practiceComponent = std::move (view);

    practiceComponent->onLayoutChanged = [this]
    {
        // Compares the height wanted now with the one last laid out. Loading a backing track into
        // a panel laid out at 146 makes the wanted height 254, which is reported; a change that
        // leaves the height alone is not.
        if (getPracticePanelHeight() != compactHeight && onContentSizeChanged != nullptr)
            onContentSizeChanged();
    };

    mainView.addChildComponent (*practiceComponent);
    return *practiceComponent;
}

bool PracticeViewHost::isJamEngineRunning() const
{
    return services.engine.getRiffRecorder().getState() != JamState::idle;
}

void PracticeViewHost::installHooks (PracticeComponent& view)
{
    // The lambdas refer to the services member, not to this local name, so they stay valid as long
    // as the host, which owns the view that holds them.
    auto& s = services;

    view.getPresetNames = [&s]
    {
        juce::StringArray names;

        for (int i = 0; i < s.presetLibrary.getNumPresets(); ++i)
            names.add (s.presetLibrary.getPresetName (i));

        return names;
    };
    view.getSceneNames = [&s] { return s.scenes.getLiveSceneNames(); };
    view.getActiveScene = [&s] { return s.sceneEngine.activeScene; };
    view.setSetlistManager (&s.setlistStore);
    view.getSetlists = [&s]
    {
        const auto all = s.setlistStore.getSetlists();
        return std::vector<SetlistManager::Setlist> (all.begin(), all.end());
    };
    view.onSongSelected = [&s] (const juce::String& songId) { s.setlists.selectSetlistSongForPreset (songId); };
    // A song's linked preset loads only while the player sees Practice: a
    // view made for a jam's mix in JAM leaves the rig alone until PRACTICE.
    view.loadPreset = [this] (const juce::String& name)
    {
        if (services.modes.getMode() != MainViewModes::practice && ! isPracticeWindowShowing())
        {
            // Only the fact that a load was wanted is kept, not the name; modeChanged() has the
            // view ask again. Returning true tells the view that the request was taken.
            presetLoadHeld = true;
            return true;
        }

        return services.presets.loadPresetByName (name);
    };
    view.onSceneChange = [&s] (int scene) { s.scenes.switchScene (scene); };
    view.setMetronomeRunning = [this] (bool on)
    {
        auto& metronome = services.engine.getMetronome();

        // True means that this call changed the metronome. While the jam engine is not idle, or
        // when the metronome is already in the wanted state, nothing changes and the answer is
        // false.
        if (isJamEngineRunning() || metronome.isPlaying() == on)
            return false;

        metronome.setPlaying (on, true);
        services.metronomePanel.refresh();
        return true;
    };
    view.setTempoAndMeter = [this] (int bpm, int numerator, int denominator)
    {
        if (isJamEngineRunning())
            return;

        auto& transport = services.engine.getTransport();
        // The tempo is held to 40 to 300 bpm: 20 becomes 40 and 320 becomes 300. The meter is
        // passed on as given.
        transport.setBpm (juce::jlimit (40, 300, bpm));
        transport.setTimeSignature (numerator, denominator);
        services.metronomePanel.refresh();
    };
    view.onTimerFinished = [&s] { s.engine.timerChime.requestChime(); };
    view.performAction = [&s] (ShortcutManager::Action action)
    {
        // The view plays and stops its backing track itself.
        if (action == ShortcutManager::play || action == ShortcutManager::stop)
            return false;

        return s.actions.perform (action);
    };
    view.onOpenFullWindowWithManager = [this] { showPracticeWindow (true); };
    view.onOpenFullWindow = [this] { showPracticeWindow (false); };
    view.onReturnToCompact = [this]
    {
        // The button that asks for it sits in the window being closed.
        juce::WeakReference<PracticeViewHost> host (this);
        // By the time the message runs the host may be deleted or the window closed, so both are
        // looked up again. Closing goes through the window's own close button handling.
        juce::MessageManager::callAsync ([host]
        {
            if (host != nullptr)
                if (auto* window = host->windows.getWindow (DetachedWindows::practice))
                    if (window->isVisible())
                        window->closeButtonPressed();
        });
    };
    view.onManagerDone = [this] { dockPracticeComponent(); };
}

//==============================================================================
PracticeComponent* PracticeViewHost::getDropTarget() const
{
    return services.modes.getMode() == MainViewModes::practice ? practiceComponent.get() : nullptr;
}

void PracticeViewHost::modeChanged (int previousMode)
{
    const auto mode = services.modes.getMode();
    // Taken before ensurePracticeComponent() below, so it is null on the first entry to PRACTICE
    // and no preset is brought back then.
    auto* view = practiceComponent.get();

    // The preset of the song that was loaded when PRACTICE ended comes back
    // with PRACTICE, unless the rig has unsaved edits.
    if (previousMode == MainViewModes::practice && mode != MainViewModes::practice)
    {
        // A song without a preset stores an empty string, which also clears a name remembered
        // earlier.
        rememberedPracticePreset = view != nullptr && view->currentSongHasPreset() ? services.presets.getSelectedPresetName()
                                                                                   : juce::String();
    }
    else if (previousMode != MainViewModes::practice && mode == MainViewModes::practice)
    {
        if (view != nullptr && view->currentSongHasPreset() && rememberedPracticePreset.isNotEmpty()
            && rememberedPracticePreset != services.presets.getSelectedPresetName() && ! services.sceneEngine.rigModified)
        {
            // The name is looked up again because the library may have changed since PRACTICE
            // ended; a name no longer found loads nothing.
            const auto index = services.presetLibrary.indexOfPreset (rememberedPracticePreset);

            if (index >= 0)
                services.presets.loadPresetTrackingProgress (index);
        }
    }

    if (mode == MainViewModes::practice)
    {
        auto& practice = ensurePracticeComponent();

        if (isInPracticeWindow())
            dockPracticeComponent();

        practice.setVisible (! services.modes.isMiniMode());

        // The flag is cleared before the load, so a held request runs once. The mode is already
        // PRACTICE here, so the loadPreset hook lets it through.
        if (std::exchange (presetLoadHeld, false))
            practice.loadLinkedPreset();

        if (const auto songId = practice.getLoadedSongId(); songId.isNotEmpty() && practice.onSongSelected != nullptr)
            practice.onSongSelected (songId);

        return;
    }

    if (view == nullptr)
        return;

    // Stops the player before the view is docked and hidden, since a move between windows
    // deliberately leaves playback running.
    services.engine.practicePlayer.setPlaying (false);

    if (isInPracticeWindow())
        dockPracticeComponent();

    view->setVisible (false);
}

void PracticeViewHost::miniModeChanged()
{
    // A view in the Practice window has another parent and is left alone.
    if (practiceComponent != nullptr && practiceComponent->getParentComponent() == &mainView)
        practiceComponent->setVisible (services.modes.getMode() == MainViewModes::practice && ! services.modes.isMiniMode());
}

//==============================================================================
void PracticeViewHost::showPracticeWindow (bool withManager)
{
    auto& view = ensurePracticeComponent();
    // Asked before getOrCreate(), so null means that the window is new; only then is its content
    // size set.
    auto* existing = windows.getWindow (DetachedWindows::practice);
    auto& window = windows.getOrCreate (DetachedWindows::practice);

    if (existing == nullptr)
        window.setContentSize (fullWidth, fullHeight, true, 0, 0);

    // The reparenting must stay between the two setMovingBetweenWindows() calls, or the view would
    // take it for being closed.
    view.setMovingBetweenWindows (true);
    view.setCompactMode (false);
    view.setSize (fullWidth, fullHeight);
    window.setViewComponent (&view);
    view.setVisible (true);
    view.setMovingBetweenWindows (false);

    if (withManager)
        view.setManagerVisible (true);

    auto* main = mainView.findParentComponentOfClass<MainWindow>();
    window.restoreSize (main != nullptr ? main->getUiScale() : UiSettings::getScale());

    // The window is positioned before it fades in, so it does not appear in one place and jump to
    // another. The focus comes last, because a component must be showing to take it.
    windows.release (DetachedWindows::practice);
    windows.position (DetachedWindows::practice, true);
    windows.showFadingIn (DetachedWindows::practice);
    view.grabKeyboardFocus();

    if (onContentSizeChanged != nullptr)
        onContentSizeChanged();
}

void PracticeViewHost::dockPracticeComponent()
{
    auto* view = practiceComponent.get();
    auto* window = windows.getWindow (DetachedWindows::practice);

    if (view == nullptr || window == nullptr)
        return;

    view->setMovingBetweenWindows (true);
    windows.hide (DetachedWindows::practice);
    window->setViewComponent (nullptr);
    // Clears any scale the window gave the view; the compact panel lays it out unscaled.
    view->setTransform ({});
    mainView.addChildComponent (*view);
    view->setCompactMode (true);
    view->setVisible (services.modes.getMode() == MainViewModes::practice && ! services.modes.isMiniMode());
    view->setMovingBetweenWindows (false);

    if (onContentSizeChanged != nullptr)
        onContentSizeChanged();
}

//==============================================================================
bool PracticeViewHost::isInPracticeWindow() const
{
    auto* window = windows.getWindow (DetachedWindows::practice);
    // Tests the parent and not visibility, so a view in a minimised window still counts as being
    // there.
    return practiceComponent != nullptr && window != nullptr && practiceComponent->getParentComponent() == window;
}

int PracticeViewHost::getPracticePanelHeight() const
{
    // A window hidden with the main window's minimise keeps the view: the
    // panel stays closed until it shows again.
    if (services.modes.isMiniMode() || services.modes.getMode() != MainViewModes::practice || isInPracticeWindow())
        return 0;

    // Before the view exists, the height without a track (146) is used.
    return practiceComponent != nullptr && practiceComponent->hasBackingTrack() ? panelWithTrack : panelWithoutTrack;
}

void PracticeViewHost::layoutCompactPanel (juce::Rectangle<int> panelArea)
{
    // Stored even when the view is absent or in the window, since onLayoutChanged compares against
    // it.
    compactHeight = panelArea.getHeight();

    if (practiceComponent == nullptr || practiceComponent->getParentComponent() != &mainView)
        return;

    if (panelArea.isEmpty())
    {
        practiceComponent->setBounds ({});
        return;
    }

    // Margins of 16 at the left, top and right and 12 at the bottom: a 600 by 254 panel gives a
    // view of 568 by 226. A panel smaller than its margins gives size 0, not a negative one.
    practiceComponent->setBounds (panelArea.getX() + 16, panelArea.getY() + 16, juce::jmax (0, panelArea.getWidth() - 32),
                                  juce::jmax (0, panelArea.getHeight() - 28));
}
