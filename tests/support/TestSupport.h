#pragma once

// Shared helpers for the tests: the test plug-in kit, temporary folders,
// environment overrides and pumping the message loop.

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <initializer_list>
#include <memory>

namespace testsupport
{
    // The bundle of a test plug-in, e.g. fixture ("TonmarrTestGain").
    juce::File fixture (const juce::String& name);
    juce::File fxBundle();
    juce::File appExecutable();

    // Scans one bundle with JUCE's VST3 format. Empty when nothing was found.
    juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle);

    // Scans and creates the first plug-in of a bundle, prepared for playing.
    // Returns null (and records a test failure) when that does not work.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                           double sampleRate = 48000.0,
                                                           int blockSize = 128,
                                                           bool prepare = true);

    // The plug-in's own state block, without the wrapper JUCE's VST3 host adds.
    juce::MemoryBlock ownState (juce::AudioPluginInstance& plugin);

    // A format manager and the scanned list of some test plug-ins, for chains
    // to load from.
    struct PluginKit
    {
        explicit PluginKit (std::initializer_list<const char*> names);
        // The scanned entry by plug-in name; a test failure when there is none.
        juce::PluginDescription get (const juce::String& name) const;

        juce::AudioPluginFormatManager formats;
        juce::KnownPluginList known;
    };

    // The Gain fixture's state at that gain (0..2), as a chain stores it; the
    // kit must hold TonmarrTestGain. And the gain inside such a state, -1 when
    // there is none.
    juce::MemoryBlock gainFixtureState (PluginKit& kit, float gain);
    float gainInFixtureState (const juce::MemoryBlock& state);
    // A Gain fixture state that the plug-in throws on while loading it.
    juce::MemoryBlock refusedGainFixtureState (PluginKit& kit);

    // Runs the message loop until the predicate holds or the time runs out.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs);
    void pump (int milliseconds);

    // Sets an environment variable for the lifetime of the object.
    class ScopedEnv
    {
    public:
        ScopedEnv (const char* name, const juce::String& value);
        ~ScopedEnv();
    private:
        std::string name;
        bool hadValue = false;
        std::string oldValue;
    };

    // The X clipboard is one for every test on the display, and tests run
    // side by side: a test that copies and reads it back holds this between.
    class ClipboardLock
    {
    public:
        ClipboardLock();
        ~ClipboardLock();
    private:
        int fd = -1;
    };

    // A fresh folder under the system temporary folder, deleted at the end.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();
        const juce::File& get() const { return folder; }
        juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }
    private:
        juce::File folder;
    };
}
