/*
 * Connects the drum controls to the engine: a click or a turned knob sets the engine, and the
 * on/off choices are also written to the settings. Menu and beat box ids are turned back into
 * engine numbers here, and refreshControls then brings the view up to date.
 */
#include "jam/JamDrumChoices.h"
#include "app/UiSettings.h"
#include "jam/JamDrumControls.h"
#include "sources/RiffRecorder.h"

// The callbacks capture this object, so the controls must not fire after it is destroyed.
JamDrumChoices::JamDrumChoices (RiffRecorder& e, JamDrumControls& c)
    : engine (e), controls (c)
{
    controls.kitChooser.onClick = [this] { showKitMenu(); };
    controls.kitLevel.onValueChange = [this] { engine.setDrumLevelDb ((float) controls.kitLevel.getValue()); };
    controls.fills.onClick = [this]
    {
        // The value is read back from the engine, so the setting and the switch show what it
        // actually holds.
        engine.setDrumFills (controls.fills.getToggleState());
        UiSettings::setJamDrumFills (engine.getDrumFills());
        controls.showFills (engine.getDrumFills());
    };
}

void JamDrumChoices::restoreFromSettings()
{
    engine.setPartDrums (0, UiSettings::getJamDrumsA());
    engine.setPartDrums (1, UiSettings::getJamDrumsB());
    engine.setDrumFills (UiSettings::getJamDrumFills());
}

void JamDrumChoices::showKitMenu()
{
    JamDrumControls::kitMenu (engine.getDrumKit())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&controls.kitChooser),
                        [safe = juce::Component::SafePointer<juce::Component> (&controls.kitChooser), this] (int id)
                        {
                            // A dismissed menu gives 0. Id 5 would be kit 4, which the menu does
                            // not offer; id 3 gives kit 2, the Acoustic Kit.
                            if (safe == nullptr || id < 1 || id > 7 || id == 5)
                                return;

                            const auto kit = id - 1;
                            // Compared before the engine is set, so choosing the current kit again
                            // does not mark the loops unsaved.
                            const auto changed = kit != engine.getDrumKit();
                            engine.setDrumKit (kit);

                            if (changed)
                                engine.markLoopsUnsaved();

                            refreshControls();
                        });
}

void JamDrumChoices::beatChosen (int part, int id)
{
    if (id == 1000)
        engine.setPartDrums (part, false);
    else if (id >= 1 && id <= 181)
    {
        engine.setPartStyle (part, id - 1);
        engine.setPartDrums (part, true);
    }
    else
        return;

    // Only on or off is stored here, not the chosen beat. An id outside the known ones has
    // returned before this point.
    if (part == 0)
        UiSettings::setJamDrumsA (engine.isPartDrumsOn (0));
    else
        UiSettings::setJamDrumsB (engine.isPartDrumsOn (1));

    refreshControls();
}
