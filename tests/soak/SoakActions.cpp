#include "SoakSteps.h"

#include <TonmarrBinaryData.h>
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "controls/ControlsComponent.h"
#include "controls/ShortcutManager.h"
#include "jam/JamSessionsList.h"
#include "platform/SafeFile.h"
#include "settings/SettingsComponent.h"
#include "sources/JamMediaFolders.h"
#include "support/ModalAlert.h"
#include "support/TestSupport.h"
#include "tools/SetlistEditorComponent.h"
#include "ui/LibraryManagerComponent.h"

// KEYBOARD & MIDI, backups, modes; the table, settling and the windows' check.
namespace soak::steps
{
    using namespace testsupport;

    //==============================================================================
    // KEYBOARD & MIDI.

    bool rebindKey (Context& ctx, const Action& action)
    {
        // A row of the page, and a key from a small set so that keys are taken from others.
        const int actions[] = { ShortcutManager::Action (0), ShortcutManager::Action (1), ShortcutManager::Action (2),
                                ShortcutManager::Action (3), ShortcutManager::Action (4), ShortcutManager::Action (5) };
        const auto target = actions[action.a % 6];
        const juce::KeyPress keys[] = { juce::KeyPress ('7'), juce::KeyPress ('8'), juce::KeyPress ('9'),
                                        juce::KeyPress (juce::KeyPress::F5Key), juce::KeyPress (juce::KeyPress::F6Key) };
        const auto key = keys[action.b % 5];

        auto& page = mainOf (ctx).getWindows().showControlsWindow();
        page.learnKey (target);
        page.keyPressed (key);
        pump (5);

        const auto text = ShortcutManager::describeKey (key);

        for (auto& [id, bound] : ctx.model.keys)
            if (bound == text)
                bound = ShortcutManager::describeKey ({});

        ctx.model.keys[ShortcutManager::getActionId (target)] = text;
        return true;
    }

    bool midiLearn (Context& ctx, const Action& action)
    {
        auto& midi = ctx.program.engine().getMidiManager();
        const auto target = (int) (action.a % 4);
        const auto controller = 20 + (int) (action.b % 4);

        if (! ctx.program.plugFootswitch())
        {
            ctx.fail ("the footswitch could not be plugged in");
            return true;
        }

        // The row's MIDI learn on the KEYBOARD & MIDI page, then the pedal pressed.
        mainOf (ctx).getWindows().showControlsPage (target);
        pump (10);

        if (! midi.isLearning())
        {
            ctx.fail ("the page did not start learning");
            return true;
        }

        ctx.program.sendMidi (juce::MidiMessage::controllerEvent (1, controller, 127));
        ctx.program.sendMidi (juce::MidiMessage::controllerEvent (1, controller, 0));

        if (! pumpUntil ([&] { return ! midi.isLearning(); }, 3000))
            ctx.fail ("the pedal press was not learned");

        pump (30);
        closeStrayAlerts (ctx);

        // What the manager keeps now is what the file must hold.
        ctx.model.midi.clear();
        for (const auto& m : midi.getMappings())
            ctx.model.midi.add (describeMapping (m.command.kind, m.command.action, m.command.preset, (int) m.type, m.channel, m.number));

        return true;
    }

    //==============================================================================
    // Settings: backups.

    SettingsComponent* settingsPanel (Context& ctx)
    {
        auto& windows = mainOf (ctx).getWindows();

        if (windows.get (UtilityWindows::settings) == nullptr || ! windows.get (UtilityWindows::settings)->isVisible())
            windows.toggleSettingsWindow();

        pump (10);
        auto* window = windows.get (UtilityWindows::settings);
        return window != nullptr ? dynamic_cast<SettingsComponent*> (window->getContentComponent()) : nullptr;
    }

    bool makeBackup (Context& ctx, const Action& action)
    {
        auto* panel = settingsPanel (ctx);

        if (panel == nullptr || mainOf (ctx).getJamView().isCapturing())
            return false;

        // BACK UP: everything stored first, then the zip where the chooser pointed.
        if (panel->onSaveAll != nullptr)
            panel->onSaveAll();

        // Where the player keeps it: in this test's own home.
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile ("soak-backup-" + juce::String (action.id) + ".zip");
        panel->backupTo (file);

        if (! file.existsAsFile())
        {
            ctx.fail ("no backup was written: " + panel->getStatusText());
            return true;
        }

        ctx.backupFile.deleteFile();
        ctx.backupFile = file;
        ctx.backup = ctx.model;
        return true;
    }

    bool restoreBackup (Context& ctx, const Action&)
    {
        auto* panel = settingsPanel (ctx);

        if (panel == nullptr || ! ctx.backup || mainOf (ctx).getJamView().isCapturing())
            return false;

        const auto takeJam = currentJamId (ctx);
        const bool takeHasLoops = looper (ctx).partHasLoop (0) || looper (ctx).partHasLoop (1);
        const auto before = ctx.model;
        panel->confirmRestore (ctx.backupFile);

        if (! answer (ctx, "Restore Default profile", 1))
            return true;

        // The rig and the views come back after the files: a take whose jam
        // the backup lacks may then be saved as a New jam, after the quiet period.
        pump (30);
        closeStrayAlerts (ctx);
        pump (1000);

        // "Restored into Default", or with the files restored named and
        // those the backup lacks kept: "Restored a.xml, b.xml into Default;
        // kept the current c.xml (not in the backup)".
        const auto status = panel->getStatusText();

        if (! status.startsWith ("Restored ") || ! status.contains (" into Default"))
        {
            ctx.fail ("the restore said " + status.quoted());
            return true;
        }

        juce::StringArray kept;
        kept.addTokens (status.fromFirstOccurrenceOf ("kept the current ", false, false)
                              .upToFirstOccurrenceOf (" (not in the backup)", false, false), ",", {});
        kept.trim();

        // The profile is the backup's, but for the files it lacks; the jams'
        // audio lies in the media folder, which a profile backup leaves as it is.
        auto restored = *ctx.backup;
        const auto& current = ctx.model;

        if (kept.contains ("presets.xml"))       restored.presets = current.presets;
        if (kept.contains ("setlists.xml"))      restored.setlists = current.setlists;
        if (kept.contains ("practice.xml"))      restored.songs = current.songs;
        if (kept.contains ("jams.xml"))          restored.jams = current.jams;
        if (kept.contains ("shortcuts.xml"))     restored.keys = current.keys;
        if (kept.contains ("midi_settings.xml")) restored.midi = current.midi;

        if (kept.contains ("journal.xml"))
        {
            restored.goals = current.goals;
            restored.routines = current.routines;
            restored.logLines = current.logLines;
        }
        const auto sessions = jamsMediaFolder (false);

        for (auto& [id, jam] : restored.jams)
        {
            jam.hasA = sessions.getChildFile (id).getChildFile ("A.wav").existsAsFile();
            jam.hasB = sessions.getChildFile (id).getChildFile ("B.wav").existsAsFile();
        }

        // A "Clear all loops" still holds the jam's files as they were: the
        // restore leaves the looper as it is. A take not saved yet is saved
        // after it, as a New jam when the restored jams lack its jam.
        // A take whose jam the backup lacks is kept: the program saves it as
        // a New jam (at once when the restored mode leaves JAM, else at its
        // next change, which the settling sees).
        if (takeHasLoops && restored.jams.find (takeJam) == restored.jams.end())
            for (const auto& [id, jam] : Store::read().jams)
                if (restored.jams.find (id) == restored.jams.end() && before.jams.find (id) == before.jams.end()
                    && jam.name.startsWith ("Jam "))
                    restored.jams[id] = jam;

        ctx.model = restored;
        ctx.jamTouched = true;
        return true;
    }

    //==============================================================================
    // Modes and the program's life.

    bool switchMode (Context& ctx, const Action& action)
    {
        const auto mode = (int) (action.a % 3);

        if (mainOf (ctx).getMode() == mode || mainOf (ctx).getJamView().isCapturing())
            return false;

        showMode (ctx, mode);
        closeStrayAlerts (ctx);
        waitForJamSave (ctx);
        return true;
    }
}

namespace soak
{
    using namespace testsupport;
    using namespace steps;
    using Inspector = MainComponentInspector;

    //==============================================================================
    const std::vector<ActionKind>& actionTable()
    {
        static const std::vector<ActionKind> table {
            { "presetLoad",          4, true,  presetLoad },
            { "presetSaveAs",        3, true,  presetSaveAs },
            { "presetRename",        3, true,  presetRename },
            { "presetDuplicate",     2, true,  presetDuplicate },
            { "presetDelete",        2, true,  presetDelete },
            { "sceneRename",         3, true,  sceneRename },
            { "sceneCopy",           2, true,  sceneCopy },
            { "sceneAdd",            2, true,  sceneAdd },
            { "presetSave",          2, true,  presetSave },

            { "setlistAdd",          2, true,  setlistAdd },
            { "setlistRename",       2, true,  setlistRename },
            { "setlistDelete",       1, true,  setlistDelete },
            { "setlistAddSong",      3, true,  setlistAddSong },
            { "setlistMoveSong",     2, true,  setlistMoveSong },
            { "setlistRemoveSong",   2, true,  setlistRemoveSong },

            { "practiceEditTitle",   3, true,  practiceEditTitle },
            { "practiceLinkPreset",  3, true,  practiceLinkPreset },
            { "practiceAddToSetlist",2, true,  practiceAddToSetlist },
            { "journalLog",          2, true,  journalLog },
            { "journalAddGoal",      2, true,  journalAddGoal },
            { "journalDeleteGoal",   1, true,  journalDeleteGoal },
            { "journalAddRoutine",   1, true,  journalAddRoutine },
            { "journalRenameRoutine",1, true,  journalRenameRoutine },
            { "journalDeleteRoutine",1, true,  journalDeleteRoutine },

            { "jamRecord",           3, true,  jamRecord },
            { "jamOverdub",          2, true,  jamOverdub },
            { "jamUndo",             2, true,  jamUndo },
            { "jamClearPart",        1, true,  jamClearPart },
            { "jamClearAll",         1, true,  jamClearAll },
            { "jamNew",              1, true,  jamNew },
            { "jamLoad",             2, true,  jamLoad },
            { "jamManagerBars",      2, true,  jamManagerBars },
            { "jamManagerScene",     1, true,  jamManagerScene },
            { "jamRename",           2, true,  jamRename },
            { "jamCopy",             1, true,  jamCopy },
            { "jamGroup",            2, true,  jamGroup },
            { "jamDelete",           1, true,  jamDelete },
            { "loopsSearch",         1, true,  loopsSearch },

            { "rebindKey",           2, true,  rebindKey },
            { "midiLearn",           2, true,  midiLearn },
            { "backup",              1, true,  makeBackup },
            { "restore",             1, true,  restoreBackup },
            { "switchMode",          4, true,  switchMode },
            // The runner's own: it compares the files between the quit and the start.
            { "restart",             1, true,  nullptr },
            { "kill",                1, true,  nullptr },
        };

        return table;
    }

    juce::String describe (const Action& action)
    {
        const auto& table = actionTable();
        const auto* name = juce::isPositiveAndBelow (action.kind, (int) table.size()) ? table[(size_t) action.kind].name : "?";
        return "#" + juce::String (action.id) + " " + name + " (" + juce::String (action.a) + ", " + juce::String (action.b) + ")";
    }

    //==============================================================================
    bool settle (Context& ctx)
    {
        closeStrayAlerts (ctx);

        if (! ctx.program.isRunning())
            return true;

        waitForRig (ctx);

        if (std::exchange (ctx.jamTouched, false))
            waitForJamSave (ctx);

        // The jam the looper works on keeps the loops it holds, once saved
        // (after "Clear all loops" its files stay as they were).
        const auto id = currentJamId (ctx);
        auto& engine = looper (ctx);
        auto found = Store::read();

        if (id.isNotEmpty() && ctx.model.jams.find (id) == ctx.model.jams.end())
        {
            // A New jam the automatic save just stored: named by the program.
            if (auto at = found.jams.find (id); at != found.jams.end())
            {
                auto jam = at->second;

                if (! jam.name.startsWith ("Jam "))
                    ctx.fail ("the new jam is called " + jam.name.quoted());

                ctx.model.jams[id] = jam;
            }
        }

        if (auto at = ctx.model.jams.find (id); at != ctx.model.jams.end() && ! ctx.clearedAllHeld
                                                 && Inspector::jamSessions (mainOf (ctx)) != nullptr)
        {
            at->second.hasA = engine.partHasLoop (0);
            at->second.hasB = engine.partHasLoop (1);
        }

        return true;
    }

    juce::String compareWindows (Context& ctx)
    {
        if (! ctx.program.isRunning())
            return {};

        auto& m = mainOf (ctx);
        juce::String text;

        // The sessions list shows the saved jams.
        if (auto* sessions = Inspector::jamSessions (m))
        {
            auto& list = sessions->getSessionsList();
            auto& library = jamLibrary (ctx);

            for (auto row : list.getRows())
                if (row >= library.getNumJams())
                    text << "  the sessions list shows row " << row << " of " << library.getNumJams() << " jams\n";
        }

        // The Setlist Manager shows the setlists.
        if (auto* window = m.getLibraryManagerWindow(); window != nullptr && window->isVisible())
            if (auto* content = dynamic_cast<LibraryManagerComponent*> (window->getContentComponent()))
                if (content->getSetlistEditor().getSetlistList().getModel()->getNumRows() != (int) ctx.model.setlists.size())
                    text << "  the Setlist Manager lists "
                         << content->getSetlistEditor().getSetlistList().getModel()->getNumRows() << " setlists, not "
                         << (int) ctx.model.setlists.size() << "\n";

        // The preset header names a preset of the library, or none.
        const auto selected = m.getPresets().getSelectedLibraryPresetName();
        if (selected.isNotEmpty() && ctx.model.presets.find (selected) == ctx.model.presets.end())
            text << "  the header shows the preset " << selected.quoted() << ", which the library should not have\n";

        return text;
    }

    void resetProfile()
    {
        const auto profile = ProfileStore::getActiveProfileFolder();
        const auto media = ProfileStore::getMediaFolder();

        profile.deleteRecursively();
        media.getChildFile ("Jams").deleteRecursively();
        ProfileBackups::getBackupsFolder().deleteRecursively();
        profile.createDirectory();

        // What the first start installs.
        SafeFile::write (profile.getChildFile ("presets.xml"), TonmarrBinaryData::presets_xml, (size_t) TonmarrBinaryData::presets_xmlSize);
        SafeFile::write (profile.getChildFile ("setlists.xml"), TonmarrBinaryData::setlists_xml, (size_t) TonmarrBinaryData::setlists_xmlSize);
        SafeFile::write (profile.getChildFile ("jams.xml"), TonmarrBinaryData::jams_xml, (size_t) TonmarrBinaryData::jams_xmlSize);

        // The Welcome and the tool panels stay closed.
        UiSettings::setMiniMode (false);
    }
}

