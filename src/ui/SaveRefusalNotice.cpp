/*
 * Listens for refused saves for as long as it lives, and logs and warns about a file path once
 * until the told list is cleared.
 */
#include "ui/SaveRefusalNotice.h"
#include "app/Diagnostics.h"
#include "ui/DialogHost.h"

SaveRefusalNotice::SaveRefusalNotice (DialogHost& host) : dialogs (host)
{
    SaveRefusals::addListener (this);
}

SaveRefusalNotice::~SaveRefusalNotice()
{
    SaveRefusals::removeListener (this);
}

void SaveRefusalNotice::saveRefused (const juce::File& file)
{
    if (told.contains (file.getFullPathName()))
        return;

    // Noted before the warning opens, so a repeat arriving meanwhile is dropped.
    told.add (file.getFullPathName());
    Diagnostics::log ("Changes not saved: " + file.getFileName() + " could not be read");
    dialogs.warn (title, SaveRefusals::describe (file));
}
