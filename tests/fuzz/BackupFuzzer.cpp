// Backup ZIP archives on restore: every entry is checked, then extracted
// within the limits into a staging folder, which must look like a profile.

#include "FuzzInput.h"
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = fuzzinput::emptyFolder ("restore");
    const auto archive = folder.getChildFile ("backup.zip");
    const auto staging = folder.getChildFile ("staging");
    fuzzinput::write (archive, data, size);

    // Nothing outside the staging folder is created or changed, whatever the
    // entries are named and whether or not the extraction succeeds.
    const fuzzinput::OutsideWrites outside (staging);
    juce::ZipFile zip (archive);
    juce::String error;

    if (ProfileBackups::extractBackup (zip, staging, error))
        ProfileBackups::looksLikeProfileFolder (staging);
    else if (error.isEmpty())
        __builtin_trap();

    return 0;
}
