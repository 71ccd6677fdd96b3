/*
 * Keeps the process-wide key bindings and answers lookups between actions, keys and texts.
 * Constant data about the actions sits in one table; the changeable part is a single BindingState,
 * filled by load() when a key or the hints switch is first asked for. Changes go into that state
 * first and then through save() to the active profile's file, so a refused or failed write leaves
 * them in force for the run. load() decides through savesAllowed whether later saves may touch the
 * file.
 */
#include "controls/ShortcutManager.h"
#include "app/SaveRefusals.h"
#include "app/Diagnostics.h"
#include "app/ProfileStore.h"
#include "controls/ShortcutsFile.h"

namespace
{
    struct ActionInfo
    {
        const char* id;
        const char* label;
        int category;
    };

    // These numbers are also indices into the captions in getCategoryName, so the two must be
    // reordered together.
    constexpr int view = 0, scenes = 1, tools = 2, transport = 3, jamLooper = 4, presets = 5;

    // Indexed by the Action value, so the rows must stand in the order of the enum: sceneA is 8
    // and has to be the ninth row. A row missing at the end would still compile and leave null
    // texts. MIDI mappings are saved by id, so changing an id drops them on the next read, while a
    // label can change freely.
    constexpr ActionInfo actionTable[ShortcutManager::numActions] = {
        { "play", "Play", transport },
        { "stop", "Stop", transport },
        { "record", "Record", transport },
        { "loop", "Loop on/off", transport },
        { "previousPreset", "Previous preset/song", presets },
        { "nextPreset", "Next preset/song", presets },
        { "savePreset", "Save preset", presets },
        { "presetBrowser", "Browse presets/songs", presets },
        { "sceneA", "Scene A", scenes },
        { "sceneB", "Scene B", scenes },
        { "sceneC", "Scene C", scenes },
        { "sceneD", "Scene D", scenes },
        { "toggleTuner", "Tuner", tools },
        { "toggleMetronome", "Metronome panel", tools },
        { "toggleRecorder", "Recorder panel", tools },
        { "togglePractice", "Practice mode", view },
        { "toggleJam", "Jam mode", view },
        { "mute", "Mute output", tools },
        { "metronomeClick", "Metronome on/off", tools },
        { "tapTempo", "Tap tempo", tools },
        { "openSettings", "Settings", view },
        { "undoLoop", "Undo overdub", transport },
        { "clearLoop", "Clear loops", jamLooper },
        { "switchLoopTrack", "Switch track A/B", jamLooper },
        { "loopTrackA", "Track A", jamLooper },
        { "loopTrackB", "Track B", jamLooper },
        { "loopTrackAB", "Track A+B", jamLooper },
        { "loopARec", "Loop A record/dub", jamLooper },
        { "loopAPlay", "Loop A play/stop", jamLooper },
        { "loopBRec", "Loop B record/dub", jamLooper },
        { "loopBPlay", "Loop B play/stop", jamLooper },
        { "showPlay", "Play mode", view },
        { "toggleMiniMode", "Mini mode", view },
        { "saveTake", "Save take/export", transport },
        { "openUserGuide", "User guide", view },
        { "toggleKeyHints", "Key hints on/off", view },
        { "nextScene", "Next scene", scenes },
        { "previousScene", "Previous scene", scenes },
        { "switchControlSet", "Switch control set", tools },
    };

    bool inRange (int action) noexcept   { return action >= 0 && action < ShortcutManager::numActions; }

    // The key has no modifiers and no text character, so the key code alone identifies it.
    juce::KeyPress plainKey (char c)     { return juce::KeyPress ((int) c); }

    // The loaded flag tells the initial state from one that load() or resetToDefaults() has
    // filled.
    struct BindingState
    {
        KeyBindingTable keys;
        bool keyHints = false, loaded = false;
        // False after reading a file of a newer version, which is never written over.
        bool savesAllowed = true;
    };

    // Gives the state without loading it. load() has to use this one, because going through
    // loadedBindings() with nothing loaded yet would make it call itself without end.
    BindingState& bindings()
    {
        static BindingState state;
        return state;
    }

    // load() sets the loaded flag before it reads the file, so a missing or unreadable file is not
    // tried again at each lookup.
    BindingState& loadedBindings()
    {
        if (! bindings().loaded)
            ShortcutManager::load();

        return bindings();
    }

    // Maps the words of a JUCE key description to short captions, ignoring case. Unlisted words
    // get a capital first letter and lower case for the rest: "cursor left" becomes "Cursor left"
    // and "f5" becomes "F5".
    juce::String displayWord (const juce::String& raw)
    {
        const auto word = raw.trim();
        const auto lower = word.toLowerCase();

        if (lower == "ctrl" || lower == "command")   return "Ctrl";
        if (lower == "shift")                        return "Shift";
        if (lower == "alt")                          return "Alt";
        if (lower == "spacebar")                     return "Space";
        if (lower == "escape")                       return "Esc";
        if (lower == "return" || lower == "enter")   return "Enter";
        if (lower == "delete")                       return "Del";
        if (lower == "insert")                       return "Ins";
        if (lower == "page up" || lower == "pageup")       return "PgUp";
        if (lower == "page down" || lower == "pagedown")   return "PgDn";

        if (word.length() <= 1)
            return word.toUpperCase();

        return word.substring (0, 1).toUpperCase() + word.substring (1).toLowerCase();
    }
}

juce::String ShortcutManager::getActionId (int action)
{
    return inRange (action) ? juce::String (actionTable[action].id) : juce::String();
}

juce::String ShortcutManager::getActionLabel (int action)
{
    return inRange (action) ? juce::String (actionTable[action].label) : juce::String();
}

int ShortcutManager::getActionCategory (int action)
{
    return inRange (action) ? actionTable[action].category : transport;
}

juce::KeyPress ShortcutManager::ctrlKey (int keyCode, juce::juce_wchar textCharacter)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys::ctrlModifier, textCharacter);
}

juce::KeyPress ShortcutManager::getDefaultKey (int action)
{
    // S, O and M serve two actions apiece, told apart by Ctrl: plain S saves a take, Ctrl+S the
    // preset. A new default must differ from the others, as a key press can lead to just one
    // action.
    switch (action)
    {
        case play:              return juce::KeyPress (juce::KeyPress::spaceKey);
        case stop:              return juce::KeyPress (juce::KeyPress::escapeKey);
        case record:            return plainKey ('R');
        case loop:              return plainKey ('L');
        case previousPreset:    return plainKey ('[');
        case nextPreset:        return plainKey (']');
        case savePreset:        return ctrlKey ('S', 's');
        case presetBrowser:     return ctrlKey ('O', 'o');
        case sceneA:            return plainKey ('1');
        case sceneB:            return plainKey ('2');
        case sceneC:            return plainKey ('3');
        case sceneD:            return plainKey ('4');
        case toggleTuner:       return plainKey ('T');
        case toggleMetronome:   return ctrlKey ('M', 'm');
        case toggleRecorder:    return plainKey ('O');
        case togglePractice:    return plainKey ('K');
        case toggleJam:         return plainKey ('J');
        case mute:              return plainKey ('M');
        case metronomeClick:    return plainKey ('N');
        case tapTempo:          return plainKey ('G');
        case openSettings:      return juce::KeyPress (juce::KeyPress::F5Key);
        case undoLoop:          return plainKey ('U');
        case loopARec:          return plainKey ('Q');
        case loopAPlay:         return plainKey ('Z');
        case loopBRec:          return plainKey ('W');
        case loopBPlay:         return plainKey ('X');
        case showPlay:          return plainKey ('P');
        case toggleMiniMode:    return plainKey ('-');
        case saveTake:          return plainKey ('S');
        case openUserGuide:     return juce::KeyPress (juce::KeyPress::F1Key);
        case toggleKeyHints:    return plainKey ('H');
        // Actions such as clearLoop and nextScene have no case above and so start unassigned.
        default:                return {};
    }
}

juce::String ShortcutManager::getCategoryName (int category)
{
    static const char* const names[] = { "VIEW", "SCENES", "TOOLS", "TRANSPORT", "JAM LOOPER", "PRESETS" };
    return juce::isPositiveAndBelow (category, (int) std::size (names)) ? juce::String (names[category]) : juce::String();
}

juce::KeyPress ShortcutManager::getKey (int action)
{
    // The range test comes first, so an invalid action neither loads the file nor reaches the
    // table.
    return inRange (action) ? loadedBindings().keys.get (action) : juce::KeyPress();
}

juce::String ShortcutManager::getKeyText (int action)
{
    return describeKey (getKey (action));
}

juce::String ShortcutManager::describeKey (const juce::KeyPress& key)
{
    if (key.getKeyCode() == 0)
        return "Unassigned";

    juce::StringArray words;
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown())    words.add ("Ctrl");
    if (mods.isAltDown())     words.add ("Alt");
    if (mods.isShiftDown())   words.add ("Shift");

    // Rebuilt without modifiers so that the description names the key alone; the modifiers were
    // added above in a fixed order. Key code O with Ctrl and Shift gives the words Ctrl, Shift and
    // O, hence "Ctrl+Shift+O".
    words.add (juce::KeyPress (key.getKeyCode(), {}, key.getTextCharacter()).getTextDescription());

    for (auto& w : words)
        w = displayWord (w);

    return words.joinIntoString ("+");
}

int ShortcutManager::actionForKey (const juce::KeyPress& key)
{
    // The empty key means unassigned, which several actions can be at once, so it is answered
    // before the table is searched.
    return key.getKeyCode() == 0 ? (int) noAction : loadedBindings().keys.find (key);
}

bool ShortcutManager::setKey (int action, const juce::KeyPress& key)
{
    if (! inRange (action))
        return false;

    // The file must be loaded before the change; otherwise the next lookup would load it over the
    // new key. The result is true even if the save is refused or fails, since the binding holds in
    // memory.
    loadedBindings().keys.assign (action, key);
    save();
    return true;
}

void ShortcutManager::resetToDefaults (bool shouldSave)
{
    auto& state = bindings();
    state.keys.resetToDefaults();
    // Marked as loaded so that the next lookup does not replace these defaults with the keys in
    // the file. With shouldSave false the file keeps its old keys until something else saves.
    state.loaded = true;

    if (shouldSave)
        save();
}

bool ShortcutManager::areKeyHintsShown()
{
    return loadedBindings().keyHints;
}

void ShortcutManager::setKeyHintsShown (bool shown)
{
    auto& state = loadedBindings();

    // Comparing first avoids a needless write, or a refusal report, when nothing changes.
    if (state.keyHints != shown)
    {
        state.keyHints = shown;
        save();
    }
}

juce::File ShortcutManager::getFile()
{
    // The folder is asked for on each call, while the keys in memory stay until load() runs. After
    // a change of the active profile load() must therefore come before the next save, or the old
    // keys would go into the new profile's file.
    return ProfileStore::getActiveProfileFolder().getChildFile (ShortcutsFile::fileName);
}

void ShortcutManager::load()
{
    auto& state = bindings();
    // Keys from an earlier load must not linger when this file gives none.
    state.keys.resetToDefaults();
    state.loaded = true;
    // An earlier refusal concerned the file read at that time, so permission is decided afresh.
    state.savesAllowed = true;

    const auto file = getFile();
    const auto contents = ShortcutsFile::read (file);

    if (contents.status == ShortcutsFile::Status::unreadable)
    {
        // The copy has to be made before the save() at the end can write the defaults over the
        // file. An empty File means that no copy was made.
        const auto copy = ShortcutsFile::keepUnreadableCopy (file);
        Diagnostics::log ("Key bindings unreadable, defaults used"
                          + (copy != juce::File() ? "; the file was kept as " + copy.getFileName() : juce::String()));

        // Without a copy the file stays as it is rather than be lost.
        if (copy == juce::File())
            state.savesAllowed = false;
    }

    if (contents.status == ShortcutsFile::Status::read)
    {
        state.keys = contents.keys;
        state.keyHints = contents.keyHints;

        // What was read from a newer file is still used; just the writing stops, since rewriting
        // could lose entries this version does not know.
        if (contents.version > ShortcutsFile::formatVersion)
        {
            state.savesAllowed = false;
            Diagnostics::log ("Key bindings come from a newer version of Tonmarr; changes are kept for this run only");
        }
    }

    // Comes after savesAllowed is settled, and save() checks it, so an unreadable file without a
    // copy stays untouched. A file of version 6 is rewritten at once; one of version 7 is left
    // alone until something else saves.
    if (contents.version < 7)
        save();
}

void ShortcutManager::save()
{
    auto& state = bindings();

    // The refusal is reported for the file concerned, and the state in memory is not rolled back.
    if (! state.savesAllowed)
    {
        SaveRefusals::report (getFile());
        return;
    }

    // The keys and the hints switch go out together, so changing one also rewrites the other from
    // memory.
    const auto error = ShortcutsFile::write (getFile(), state.keys, state.keyHints);

    if (error.isNotEmpty())
        Diagnostics::log ("Key bindings not saved: " + error);
}

juce::String ShortcutManager::withKeyHint (const juce::String& text, int action)
{
    const auto key = getKey (action);
    // With savePreset on its default key, "Save preset" becomes "Save preset (Ctrl+S)".
    return key.getKeyCode() != 0 ? text + " (" + describeKey (key) + ")" : text;
}

int ShortcutManager::sceneAction (int scene)
{
    // Relies on sceneA to sceneD being consecutive in the enum: scene 2 gives 8 + 2 = 10, which is
    // sceneC.
    return scene >= 0 && scene < 4 ? sceneA + scene : noAction;
}

bool ShortcutManager::isTextEntryFocused()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr)
        return false;

    // A combo box counts even when its text cannot be edited.
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr || dynamic_cast<juce::ComboBox*> (focused) != nullptr)
        return true;

    // A label is a text entry just while its editor is open; one that merely has the focus does
    // not count.
    if (auto* label = dynamic_cast<juce::Label*> (focused))
        return label->isBeingEdited();

    return false;
}
