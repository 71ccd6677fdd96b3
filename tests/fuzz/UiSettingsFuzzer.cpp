// ui_settings.xml, read afresh by every getter of the UI settings.

#include "FuzzInput.h"
#include "app/UiSettings.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzinput::home();
    const auto file = UiSettings::getFile();
    fuzzinput::write (file, data, size);

    UiSettings::load();
    UiSettings::getScale();
    UiSettings::getDrumFavorites();
    UiSettings::getJamLoopFolder();
    UiSettings::getJamSidebarScale();
    UiSettings::getLastUpdateCheck();
    UiSettings::hasWelcomeCompleted();

    // Unreadable files are set aside by the next save; leave none behind.
    file.getSiblingFile ("ui_settings_unreadable.xml").deleteFile();
    return 0;
}
