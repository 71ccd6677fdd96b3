// shortcuts.xml as the key bindings load it from the profile folder (or a
// restored backup): whatever it holds, every key is bound to one action at
// most, and what is written reads back to the same keys.

#include "FuzzInput.h"
#include "controls/ShortcutsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto contents = ShortcutsFile::parse (data, size);

    if (contents.status != ShortcutsFile::Status::read)
        return 0;

    for (int a = 0; a < KeyBindingTable::numActions; ++a)
    {
        const auto key = contents.keys.get (a);

        if (key.getKeyCode() != 0 && contents.keys.find (key) != a)
            __builtin_trap();

        ShortcutManager::describeKey (key);
    }

    const auto text = ShortcutsFile::toXml (contents.keys, contents.keyHints)->toString().toStdString();
    const auto again = ShortcutsFile::parse (text.data(), text.size());

    if (again.status != ShortcutsFile::Status::read || again.keyHints != contents.keyHints)
        __builtin_trap();

    for (int a = 0; a < KeyBindingTable::numActions; ++a)
        if (! KeyBindingTable::keysEqual (again.keys.get (a), contents.keys.get (a))
            && (again.keys.get (a).getKeyCode() != 0 || contents.keys.get (a).getKeyCode() != 0))
            __builtin_trap();

    return 0;
}
