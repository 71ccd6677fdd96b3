#pragma once

#include "rig/Preset.h"

// Writes a rig from Tonmarr FX into the application's preset library
// (presets.xml of the active profile), the one file both deliverables write.
// A preset of the same name is replaced in place, a new one goes after the
// last preset; the rig's group is added when the library does not list it;
// everything else in the file (favourites, recents, attributes) stays as
// read. The write happens under the user lock TonmarrPresetLibrary that the
// application takes around its own writes, and goes through a temporary file,
// so every refusal or failure leaves presets.xml byte for byte as it was.
//
// The rig's name and group are used trimmed; its scene names must already be
// normalised. Returns an error text for the player, empty on success.
// Message thread.
juce::String saveRigToLibrary (const Preset& rig);

namespace LibraryWriter
{
    constexpr int maxPresets = 1024;
    constexpr juce::int64 maxFileBytes = 1073741824;
    // Libraries of this version or newer were written by a newer Tonmarr.
    constexpr int refusedVersion = 3;
}
