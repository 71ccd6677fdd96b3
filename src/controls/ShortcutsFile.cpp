/*
 * Turns shortcuts XML into a key binding table and back. Reading from disk and parsing from memory
 * both end in fromElement, which checks the root, lays the file's mappings over a fresh table and
 * then migrates that table. Writing always stamps formatVersion, so a file written here skips
 * every migration step when it is read again. Nothing is kept between calls, and failure is
 * reported through a status, an error text or an empty File.
 */
#include "controls/ShortcutsFile.h"
#include "app/LibraryXml.h"
#include "app/ProfileStore.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"

using SM = ShortcutManager;

namespace
{
    juce::KeyPress plain (int code)                { return juce::KeyPress (code); }
    juce::KeyPress withMods (int code, int mods)   { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }

    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier;

    // Moves the action from the old key to the new one when it still has the
    // old key and the new one is free.
    void moveKey (KeyBindingTable& keys, int action, const juce::KeyPress& from, const juce::KeyPress& to)
    {
        // Both tests matter: a player who chose another key for the action keeps it, and a key
        // already in use is not taken from its action.
        if (keys.find (from) == action && keys.isFree (to))
            keys.assign (action, to);
    }

    // An empty KeyPress has key code 0, so an action the player cleared and one that lost its key
    // look the same here.
    bool isUnassigned (const KeyBindingTable& keys, int action)
    {
        return keys.get (action).getKeyCode() == 0;
    }

    // An unassigned action gets its default key when that key is free.
    void giveDefaultWhenFree (KeyBindingTable& keys, int action)
    {
        const auto key = SM::getDefaultKey (action);

        if (isUnassigned (keys, action) && keys.isFree (key))
            keys.assign (action, key);
    }

    ShortcutsFile::Contents fromElement (const juce::XmlElement* root)
    {
        ShortcutsFile::Contents c;

        // A null root covers whatever SafeXml could not deliver, so a failed parse and a foreign
        // root element end in the same status, with the table untouched and version 0.
        if (root == nullptr || ! root->hasTagName ("Shortcuts"))
        {
            c.status = ShortcutsFile::Status::unreadable;
            return c;
        }

        c.status = ShortcutsFile::Status::read;
        c.version = LibraryXml::readInt (*root, "version", 1);
        c.keyHints = LibraryXml::readBool (*root, "jamKeyHints", true);

        // The outer loop runs over actions rather than over the file's elements, so the order of
        // assignment, and with it the winner of a doubly used key, does not depend on the order in
        // the file.
        for (int a = 0; a < SM::numActions; ++a)
        {
            const auto id = SM::getActionId (a);

            for (auto* mapping : root->getChildWithTagNameIterator ("Mapping"))
            {
                if (mapping->getStringAttribute ("action") != id)
                    continue;

                const auto text = mapping->getStringAttribute ("key");

                // An empty key is a deliberate "no key" and clears the action. A text that gives
                // key code 0 is ignored instead, which leaves the action with what the table
                // already holds.
                if (text.isEmpty())
                    c.keys.assign (a, {});
                else if (const auto key = KeyBindingTable::normalise (juce::KeyPress::createFromDescription (text));
                         key.getKeyCode() != 0)
                    c.keys.assign (a, key);

                // Ends the search even when the key text was not usable, so a second mapping for
                // the same action is never consulted.
                break;
            }
        }

        ShortcutsFile::migrate (c.keys, c.version);
        return c;
    }
}

ShortcutsFile::Contents ShortcutsFile::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return fromElement (SafeXml::readFile (file, maxFileBytes).get());
}

ShortcutsFile::Contents ShortcutsFile::parse (const void* data, size_t numBytes)
{
    return fromElement (SafeXml::parse (data, numBytes, maxFileBytes).get());
}

// Steps run from oldest to newest on the same table, so a later step sees the keys that earlier
// ones freed or filled. A version 5 file runs only the last two blocks, and a file of version 7 or
// above runs none.
void ShortcutsFile::migrate (KeyBindingTable& keys, int version)
{
    if (version < 2)
        moveKey (keys, SM::metronomeClick, plain ('C'), plain ('N'));

    if (version < 3)
        moveKey (keys, SM::toggleMetronome, withMods ('C', shift), SM::ctrlKey ('M', 'm'));

    if (version < 4)
        for (auto a : { SM::loopARec, SM::loopAPlay, SM::loopBRec, SM::loopBPlay })
            giveDefaultWhenFree (keys, a);

    if (version < 5)
        moveKey (keys, SM::openSettings, plain (juce::KeyPress::tabKey), plain (juce::KeyPress::F5Key));

    if (version < 6)
    {
        if (isUnassigned (keys, SM::showPlay))
        {
            // P changes hands only when practice can go to K. Practice moves first, because P must
            // be free before showPlay takes it; if K is in use, practice keeps P and showPlay
            // stays unassigned.
            if (keys.find (plain ('P')) == SM::togglePractice && keys.isFree (plain ('K')))
            {
                keys.assign (SM::togglePractice, plain ('K'));
                keys.assign (SM::showPlay, plain ('P'));
            }
            else if (keys.isFree (plain ('P')))
            {
                keys.assign (SM::showPlay, plain ('P'));
            }
        }

        giveDefaultWhenFree (keys, SM::undoLoop);
        giveDefaultWhenFree (keys, SM::saveTake);
    }

    if (version < 7)
    {
        moveKey (keys, SM::openSettings, withMods (',', ctrl), plain (juce::KeyPress::F5Key));
        moveKey (keys, SM::toggleMiniMode, withMods ('M', ctrl | shift), plain ('-'));
    }
}

std::unique_ptr<juce::XmlElement> ShortcutsFile::toXml (const KeyBindingTable& keys, bool keyHints)
{
    auto root = std::make_unique<juce::XmlElement> ("Shortcuts");
    root->setAttribute ("version", formatVersion);
    root->setAttribute ("jamKeyHints", keyHints ? 1 : 0);

    // Unassigned actions are written too, with an empty key. Leaving them out would bring their
    // default key back on the next read.
    for (int a = 0; a < SM::numActions; ++a)
    {
        auto* mapping = root->createNewChildElement ("Mapping");
        const auto key = keys.get (a);
        mapping->setAttribute ("action", SM::getActionId (a));
        mapping->setAttribute ("key", key.getKeyCode() != 0 ? key.getTextDescription() : juce::String());
    }

    return root;
}

juce::String ShortcutsFile::write (const juce::File& file, const KeyBindingTable& keys, bool keyHints)
{
    return SafeFile::writeTextIfChanged (file, toXml (keys, keyHints)->toString());
}

juce::File ShortcutsFile::keepUnreadableCopy (const juce::File& file)
{
    auto copy = file.getSiblingFile (unreadableCopyName);

    // The stamp goes between name and extension, as in "shortcuts_unreadable-<stamp>.xml", and
    // getNonexistentSibling covers two copies with the same stamp.
    if (copy.exists())
        copy = file.getSiblingFile (copy.getFileNameWithoutExtension() + "-" + ProfileStore::makeStamp() + ".xml")
                   .getNonexistentSibling();

    return SafeFile::copy (file, copy).isEmpty() ? copy : juce::File();
}
