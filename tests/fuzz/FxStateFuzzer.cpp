// Tonmarr FX's project state as a DAW hands it back: the bytes of a project,
// which anyone may have edited. Whatever reads as a rig must save and read
// back as the same rig.

#include "FuzzInput.h"
#include "fxplugin/FxProjectState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto result = FxProjectState::read (data, size);

    if (result.outcome == FxProjectState::ReadResult::unreadable && result.message.isEmpty())
        __builtin_trap();

    if (result.outcome != FxProjectState::ReadResult::rig)
        return 0;

    FxProjectState::Contents contents;
    contents.rig = &result.preset;
    contents.source = result.source;
    contents.libraryHash = result.libraryHash;
    contents.carried = result.carried;

    const auto saved = FxProjectState::build (contents, "1.1.2");
    const auto again = FxProjectState::read (saved.getData(), saved.getSize());

    if (again.outcome != FxProjectState::ReadResult::rig
        || again.preset.guitarSlots.size() != result.preset.guitarSlots.size()
        || again.source != result.source || again.libraryHash != result.libraryHash
        || again.carried != result.carried)
        __builtin_trap();

    return 0;
}
