#pragma once

#include <juce_core/juce_core.h>

// A store whose file could not be read never writes over it, so a change the
// player makes there would be lost at the next start. Each such store reports
// every save it refused here; the listener (the main component) tells the
// player, the first time for each file, that changes there cannot be saved
// until the file is mended.
//
// Message thread only.
class SaveRefusals
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void saveRefused (const juce::File& file) = 0;
    };

    static void addListener (Listener*);
    static void removeListener (Listener*);

    // A change to the store of this file was not saved: its file could not be read.
    static void report (const juce::File& file);

    // The text that tells the player.
    static juce::String describe (const juce::File& file);

private:
    SaveRefusals() = delete;
};
