#pragma once

#include "app/SaveRefusals.h"

class DialogHost;

// Tells the player, once for each file, that a store whose file could not be
// read keeps their changes only until Tonmarr closes. The main component
// owns one; a reload of the profile forgets what was told, since the files
// are new. Message thread only.
class SaveRefusalNotice : private SaveRefusals::Listener
{
public:
    static constexpr const char* title = "Changes cannot be saved";

    explicit SaveRefusalNotice (DialogHost&);
    ~SaveRefusalNotice() override;

    void forgetToldFiles()                        { told.clear(); }

private:
    void saveRefused (const juce::File& file) override;

    DialogHost& dialogs;
    juce::StringArray told;

    JUCE_DECLARE_NON_COPYABLE (SaveRefusalNotice)
};
