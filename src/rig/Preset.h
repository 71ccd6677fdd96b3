#pragma once

#include "rig/PresetSlot.h"
#include <functional>

// One complete rig: the gains, the guitar chain with its four scenes and the
// keys rig. Stored as the "PRESET" element, which both deliverables read and
// write in the same form.
struct Preset
{
    static constexpr int maxSlots = 64;
    static constexpr int numScenes = PresetSlot::numScenes;

    juce::String name;
    juce::String group;
    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    float guitarGainDb = 0.0f;
    bool guitarBypassed = false;
    float keysGainDb = 0.0f;
    bool keysEnabled = false;
    juce::String keysDevice;
    int keysChannel = 0;
    juce::Array<PresetSlot> keysSlots;
    juce::StringArray sceneNames;
    int activeScene = 0;
    juce::Array<PresetSlot> guitarSlots;

    // Four trimmed names of at most 3 characters, activeScene within 0 to 3.
    void normaliseScenes();
    bool hasNamedScenes() const;
};

// True when two records hold the same rig as the player hears and sees it:
// the same values, keys MIDI input, scene names and slots with the same
// plug-ins, names, routing and states (byte for byte) in every named scene,
// or in the slot itself without named scenes. Their names, groups and playing
// scenes may differ, and so may the guitar gain, which only a load sets.
bool holdSameRig (const Preset& a, const Preset& b);

// "A" to "D" for scenes 0 to 3, empty for any other index.
juce::String getDefaultSceneName (int scene);
juce::String normaliseSceneName (const juce::String& name);
juce::StringArray normaliseSceneNames (const juce::StringArray& names);
bool isSceneNamed (const juce::String& name);

// A gain read from a rig file: finite and within -120 to +36 dB.
bool isValidGainDb (double gainDb);

using StateEncoder = std::function<juce::String (const juce::MemoryBlock&)>;

// Appends one "PRESET" child to parent. Plug-in states become text through
// the encoder (encodeStateText when none is given).
void writePresetElement (juce::XmlElement& parent, const Preset& preset, const StateEncoder& encoder);
void writePresetElement (juce::XmlElement& parent, const Preset& preset);

// Reads one "PRESET" element. On false the record holds no useful content:
// read into a scratch record and copy it on success.
bool readPresetElement (const juce::XmlElement& element, Preset& preset);

// A plug-in state as text in JUCE's MemoryBlock base64 form ("<bytes>.<chars>"),
// through the calling thread's StateTextCache.
juce::String encodeStateText (const juce::MemoryBlock& block);

// Reads the text of a "STATE" or "SCENE_STATE" element into block. No element
// leaves the block as it is; an empty text empties it.
bool decodeStateText (const juce::XmlElement* element, juce::MemoryBlock& block);
