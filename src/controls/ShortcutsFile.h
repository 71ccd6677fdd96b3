#pragma once

#include "controls/KeyBindingTable.h"

// shortcuts.xml: the player's key for each action and the key-hints switch.
//
// Root `Shortcuts` with `version` and `jamKeyHints`, one `Mapping` per action
// (`action` = the action's identifier, `key` = JUCE's key description, empty
// for an unassigned action). Reading starts from the default keys, takes each
// action's first mapping (a key named by two mappings stays with the later
// action of the table), then moves older files' keys to where the current
// version has them. A file over maxFileBytes counts as unreadable.
//
// Pure file work without state; ShortcutManager calls it on the message thread.
class ShortcutsFile
{
public:
    static constexpr const char* fileName = "shortcuts.xml";
    static constexpr const char* unreadableCopyName = "shortcuts_unreadable.xml";
    static constexpr int formatVersion = 8;
    static constexpr juce::int64 maxFileBytes = 1048576;

    enum class Status
    {
        missing,     // no file
        unreadable,  // too large, does not parse, or another root element
        read
    };

    struct Contents
    {
        Status status = Status::missing;
        // 0 unless read; 1 when the attribute is missing.
        int version = 0;
        // Only meaningful when read: true when the attribute is missing.
        bool keyHints = true;
        KeyBindingTable keys;
    };

    // The file's bindings, migrated to the current version.
    static Contents read (const juce::File&);
    // The same rules on the file's bytes.
    static Contents parse (const void* data, size_t numBytes);

    // Moves keys of files older than the current version to their new places
    // where those are free (a file of version v runs every step above v).
    static void migrate (KeyBindingTable&, int version);

    static std::unique_ptr<juce::XmlElement> toXml (const KeyBindingTable&, bool keyHints);
    // Through a temporary file beside the target (its folder created); an
    // error text naming the file, empty on success.
    static juce::String write (const juce::File&, const KeyBindingTable&, bool keyHints);

    // Keeps a copy of an unreadable file beside it: shortcuts_unreadable.xml
    // the first time, a stamped name when that copy is there already, so no
    // earlier copy is ever replaced. The copy made, or an empty File.
    static juce::File keepUnreadableCopy (const juce::File&);

private:
    ShortcutsFile() = delete;
};
