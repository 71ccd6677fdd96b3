/*
 * Turns a rig record into a PRESET element and back, and compares two records. Writing normalises
 * the scene names and leaves out the scenes and the keys rig when they hold nothing to store;
 * reading checks gains, child counts and slot counts, clamps the scene and channel numbers and
 * gives up on the first part it cannot accept. By default plug-in states pass through
 * encodeStateText and decodeStateText, which share a per-thread cache of blocks and their base64
 * texts, so a state found there is not converted again.
 */
#include "rig/Preset.h"
#include "platform/XmlNumbers.h"
#include "rig/StateTextCache.h"
#include "app/LibraryXml.h"

#include <cmath>

namespace
{
    constexpr int maxChildElements = 160;
    // The full 134217728 bytes take 178956971 base64 characters at six bits each, so this limit
    // leaves room for a state of the largest size, its byte count and the full stop.
    constexpr int maxStateTextLength = 201326592;
    constexpr size_t maxStateBytes = 134217728;

    // Scenes count as used once a guitar slot has them switched on or one scene has a name;
    // otherwise the writer leaves out both SCENES and activeScene, and the reader falls back to
    // scene 0.
    bool scenesInUse (const Preset& preset, const juce::StringArray& names)
    {
        for (const auto& slot : preset.guitarSlots)
            if (slot.scenesEnabled)
                return true;

        for (const auto& n : names)
            if (n.isNotEmpty())
                return true;

        return false;
    }

    void writeSlotCommon (juce::XmlElement& e, const PresetSlot& slot)
    {
        e.setAttribute ("bypassed", slot.bypassed ? 1 : 0);
        e.setAttribute ("displayName", slot.displayName);

        if (slot.icon.isNotEmpty())
            e.setAttribute ("icon", slot.icon);

        e.setAttribute ("midiRouted", slot.midiRouted ? 1 : 0);
    }

    void writePluginAndState (juce::XmlElement& e, const PresetSlot& slot, const StateEncoder& encoder)
    {
        // The parent element takes ownership of the released pointer.
        e.addChildElement (slot.description.createXml().release());

        if (! slot.state.isEmpty())
            e.createNewChildElement ("STATE")->addTextElement (encoder (slot.state));
    }

    // The parts every slot shares: flags, names, description and main state.
    bool readSlotCommon (const juce::XmlElement& e, PresetSlot& slot)
    {
        slot.bypassed = e.getBoolAttribute ("bypassed", false);
        slot.displayName = e.getStringAttribute ("displayName");
        slot.icon = e.getStringAttribute ("icon");
        slot.midiRouted = e.getBoolAttribute ("midiRouted", false);

        auto* plugin = e.getChildByName ("PLUGIN");

        if (plugin == nullptr || ! slot.description.loadFromXml (*plugin))
            return false;

        // A slot without a STATE element still succeeds; its state stays the empty block it was
        // created with.
        return decodeStateText (e.getChildByName ("STATE"), slot.state);
    }

    // The declared byte count before the full stop: decimal digits only,
    // within the state limit and no more than the characters after it carry
    // (six bits each), checked before JUCE sizes the block from it: a short
    // text must not claim a huge block.
    bool hasAcceptableByteCount (const juce::String& text)
    {
        const auto dot = text.indexOfChar ('.');

        // No full stop and one at the very start both fail here. At most ten digits are let
        // through, so the number fits a 64-bit integer.
        if (dot <= 0 || dot > 10)
            return false;

        const auto count = text.substring (0, dot);

        if (! count.containsOnly ("0123456789"))
            return false;

        const auto bytes = (juce::uint64) count.getLargeIntValue();
        const auto chars = (juce::uint64) (text.length() - dot - 1);
        // Three bytes are 24 bits and four characters carry 24, so 3.abcd passes, while 4.abcd
        // claims 32 bits and fails.
        return bytes <= maxStateBytes && bytes * 8 <= chars * 6;
    }
}

//==============================================================================
juce::String getDefaultSceneName (int scene)
{
    static const char* const names[] = { "A", "B", "C", "D" };
    return juce::isPositiveAndBelow (scene, 4) ? juce::String (names[scene]) : juce::String();
}

juce::String normaliseSceneName (const juce::String& name)
{
    // Trimming comes first so that leading blanks do not use up the three characters: "  Verse"
    // gives "Ver".
    return name.trim().substring (0, 3);
}

juce::StringArray normaliseSceneNames (const juce::StringArray& names)
{
    juce::StringArray result;

    // Always adds four entries, filling short lists with empty names and dropping extras, so
    // callers can index the result by scene number.
    for (int i = 0; i < Preset::numScenes; ++i)
        result.add (normaliseSceneName (i < names.size() ? names[i] : juce::String()));

    return result;
}

bool isSceneNamed (const juce::String& name)
{
    return name.trim().isNotEmpty();
}

bool isValidGainDb (double gainDb)
{
    return std::isfinite (gainDb) && gainDb >= -120.0 && gainDb <= 36.0;
}

void Preset::normaliseScenes()
{
    sceneNames = normaliseSceneNames (sceneNames);
    activeScene = juce::jlimit (0, numScenes - 1, activeScene);
}

bool Preset::hasNamedScenes() const
{
    for (const auto& n : normaliseSceneNames (sceneNames))
        if (n.isNotEmpty())
            return true;

    return false;
}

//==============================================================================
bool holdSameRig (const Preset& a, const Preset& b)
{
    const auto names = normaliseSceneNames (a.sceneNames);

    // Gains compare exactly, without a tolerance. Equal slot counts are settled here so that the
    // loops below can index both records with a's range.
    if (a.inputGainDb != b.inputGainDb || a.outputGainDb != b.outputGainDb || a.keysGainDb != b.keysGainDb
        || a.guitarBypassed != b.guitarBypassed || a.keysEnabled != b.keysEnabled
        || a.keysDevice != b.keysDevice || a.keysChannel != b.keysChannel
        || names != normaliseSceneNames (b.sceneNames)
        || a.guitarSlots.size() != b.guitarSlots.size() || a.keysSlots.size() != b.keysSlots.size())
        return false;

    auto samePlugin = [] (const PresetSlot& x, const PresetSlot& y)
    {
        return x.description.createIdentifierString() == y.description.createIdentifierString()
            && x.displayName == y.displayName && x.icon == y.icon && x.midiRouted == y.midiRouted;
    };

    // The names were found equal above, so a's answer holds for b as well.
    const auto named = a.hasNamedScenes();

    for (int i = 0; i < a.guitarSlots.size(); ++i)
    {
        const auto& x = a.guitarSlots.getReference (i);
        const auto& y = b.guitarSlots.getReference (i);

        if (! samePlugin (x, y) || x.scenesEnabled != y.scenesEnabled)
            return false;

        // With named scenes a slot that uses them is judged by the named scenes alone. If only
        // scene 0 is called "Ver", a difference in scene 2 or in the slot's main state does not
        // count. A slot with scenes switched off is compared by its main state.
        if (named && x.scenesEnabled)
        {
            for (int s = 0; s < Preset::numScenes; ++s)
                if (names[s].isNotEmpty()
                    && (x.getSceneState (s) != y.getSceneState (s) || x.getSceneBypassed (s) != y.getSceneBypassed (s)))
                    return false;
        }
        else if (x.state != y.state || x.bypassed != y.bypassed)
        {
            return false;
        }
    }

    for (int i = 0; i < a.keysSlots.size(); ++i)
    {
        const auto& x = a.keysSlots.getReference (i);
        const auto& y = b.keysSlots.getReference (i);

        if (! samePlugin (x, y) || x.state != y.state || x.bypassed != y.bypassed)
            return false;
    }

    return true;
}

//==============================================================================
void writePresetElement (juce::XmlElement& parent, const Preset& preset)
{
    writePresetElement (parent, preset, encodeStateText);
}

void writePresetElement (juce::XmlElement& parent, const Preset& preset, const StateEncoder& encoder)
{
    jassert (encoder != nullptr);
    // A missing encoder trips the assertion in a debug build and falls back to encodeStateText in
    // a release build. The conditional produces a temporary std::function, which the const
    // reference keeps alive until the method returns.
    const auto& encode = encoder != nullptr ? encoder : StateEncoder (encodeStateText);

    auto* e = parent.createNewChildElement ("PRESET");
    e->setAttribute ("name", preset.name);
    e->setAttribute ("group", preset.group);
    e->setAttribute ("inputGainDb", (double) preset.inputGainDb);
    e->setAttribute ("outputGainDb", (double) preset.outputGainDb);
    e->setAttribute ("guitarGainDb", (double) preset.guitarGainDb);
    e->setAttribute ("guitarBypassed", preset.guitarBypassed ? 1 : 0);

    const auto names = normaliseSceneNames (preset.sceneNames);

    if (scenesInUse (preset, names))
    {
        e->setAttribute ("activeScene", preset.activeScene);
        auto* scenes = e->createNewChildElement ("SCENES");

        for (int i = 0; i < Preset::numScenes; ++i)
        {
            auto* scene = scenes->createNewChildElement ("SCENE");
            scene->setAttribute ("index", i);
            scene->setAttribute ("name", names[i]);

            // The flag tells a scene deliberately called "A" from an unnamed one:
            // readPresetElement takes "A" at index 0 without it as the default label and clears
            // it.
            if (names[i].isNotEmpty())
                scene->setAttribute ("named", 1);
        }
    }

    for (const auto& slot : preset.guitarSlots)
    {
        auto* s = e->createNewChildElement ("SLOT");
        writeSlotCommon (*s, slot);
        s->setAttribute ("scenesEnabled", slot.scenesEnabled ? 1 : 0);
        writePluginAndState (*s, slot, encode);

        // Scene states of a slot with scenes switched off are not stored. Otherwise all four
        // elements are written, since each carries a bypass flag even when its state is empty.
        if (slot.scenesEnabled)
        {
            for (int i = 0; i < PresetSlot::numScenes; ++i)
            {
                auto* sceneState = s->createNewChildElement ("SCENE_STATE");
                sceneState->setAttribute ("index", i);
                sceneState->setAttribute ("bypassed", slot.sceneBypassed[(size_t) i] ? 1 : 0);

                if (! slot.sceneStates[(size_t) i].isEmpty())
                    sceneState->addTextElement (encode (slot.sceneStates[(size_t) i]));
            }
        }
    }

    const bool keysGainIsZero = preset.keysGainDb == 0.0f;   // NaN counts as not zero

    // The enabled flag and the channel alone do not bring the element about; the reader then
    // leaves them at false and 0.
    if (preset.keysSlots.isEmpty() && preset.keysDevice.isEmpty() && keysGainIsZero)
        return;

    auto* keys = e->createNewChildElement ("INSTRUMENT");
    keys->setAttribute ("enabled", preset.keysEnabled ? 1 : 0);
    keys->setAttribute ("device", preset.keysDevice);
    keys->setAttribute ("channel", preset.keysChannel);
    keys->setAttribute ("gainDb", (double) preset.keysGainDb);

    for (const auto& slot : preset.keysSlots)
    {
        auto* s = keys->createNewChildElement ("SLOT");
        writeSlotCommon (*s, slot);
        writePluginAndState (*s, slot, encode);
    }
}

bool readPresetElement (const juce::XmlElement& element, Preset& preset)
{
    // 64 guitar slots with SCENES and INSTRUMENT come to 66 children, well under the limit.
    if (element.getNumChildElements() > maxChildElements)
        return false;

    const auto inputGain = LibraryXml::readDouble (element, "inputGainDb", 0.0);
    const auto outputGain = LibraryXml::readDouble (element, "outputGainDb", 0.0);
    const auto guitarGain = LibraryXml::readDouble (element, "guitarGainDb", 0.0);

    // Checked before the record is reset, so a bad gain leaves the caller's record untouched; a
    // failure further down leaves it partly filled.
    if (! isValidGainDb (inputGain) || ! isValidGainDb (outputGain) || ! isValidGainDb (guitarGain))
        return false;

    preset = Preset();
    preset.name = element.getStringAttribute ("name").trim();
    preset.group = element.getStringAttribute ("group").trim();
    preset.inputGainDb = (float) inputGain;
    preset.outputGainDb = (float) outputGain;
    preset.guitarGainDb = (float) guitarGain;
    preset.guitarBypassed = element.getBoolAttribute ("guitarBypassed", false);
    preset.activeScene = XmlNumbers::readInt (element, "activeScene", 0);

    if (auto* scenes = element.getChildByName ("SCENES"))
    {
        for (auto* scene : scenes->getChildWithTagNameIterator ("SCENE"))
        {
            const int index = XmlNumbers::readInt (*scene, "index", -1);

            if (! juce::isPositiveAndBelow (index, Preset::numScenes))
                continue;

            // Scenes may come in any order, so the gap is padded: index 2 arriving first adds
            // three empty names before it is set.
            while (preset.sceneNames.size() <= index)
                preset.sceneNames.add ({});

            const auto name = scene->getStringAttribute ("name").trim().substring (0, 3);
            const bool named = scene->getBoolAttribute ("named", false);

            // An unflagged "B" at index 1 becomes an empty name, while "B" with named set, or at
            // another index, stays.
            preset.sceneNames.set (index, (! named && name == getDefaultSceneName (index)) ? juce::String() : name);
        }
    }

    preset.normaliseScenes();

    for (auto* s : element.getChildWithTagNameIterator ("SLOT"))
    {
        // A slot too many or one without a plug-in fails the whole record instead of leaving a
        // shorter chain.
        if (s->getChildByName ("PLUGIN") == nullptr || preset.guitarSlots.size() >= Preset::maxSlots)
            return false;

        PresetSlot slot;
        // Without the attribute the slot counts as using scenes.
        slot.scenesEnabled = s->getBoolAttribute ("scenesEnabled", true);

        if (! readSlotCommon (*s, slot))
            return false;

        for (auto* sceneState : s->getChildWithTagNameIterator ("SCENE_STATE"))
        {
            const int index = XmlNumbers::readInt (*sceneState, "index", -1);

            if (! juce::isPositiveAndBelow (index, PresetSlot::numScenes))
                continue;

            slot.sceneBypassed[(size_t) index] = sceneState->getBoolAttribute ("bypassed", false);

            if (! decodeStateText (sceneState, slot.sceneStates[(size_t) index]))
                return false;
        }

        preset.guitarSlots.add (std::move (slot));
    }

    auto* keys = element.getChildByName ("INSTRUMENT");

    if (keys == nullptr)
        return true;

    const auto keysGain = LibraryXml::readDouble (*keys, "gainDb", 0.0);

    if (! isValidGainDb (keysGain))
        return false;

    preset.keysEnabled = keys->getBoolAttribute ("enabled", false);
    preset.keysDevice = keys->getStringAttribute ("device");
    // An out-of-range channel is clamped, not rejected: 20 becomes 16.
    preset.keysChannel = juce::jlimit (0, 16, XmlNumbers::readInt (*keys, "channel", 0));
    preset.keysGainDb = (float) keysGain;

    for (auto* s : keys->getChildWithTagNameIterator ("SLOT"))
    {
        if (s->getChildByName ("PLUGIN") == nullptr || preset.keysSlots.size() >= Preset::maxSlots)
            return false;

        PresetSlot slot;

        if (! readSlotCommon (*s, slot))
            return false;

        preset.keysSlots.add (std::move (slot));
    }

    return true;
}

//==============================================================================
juce::String encodeStateText (const juce::MemoryBlock& block)
{
    auto& cache = StateTextCache::forThisThread();

    if (auto* text = cache.findText (block))
        return *text;

    auto text = block.toBase64Encoding();
    cache.add (block, text);
    return text;
}

bool decodeStateText (const juce::XmlElement* element, juce::MemoryBlock& block)
{
    if (element == nullptr)
        return true;

    const auto text = element->getAllSubText();

    if (text.isEmpty())
    {
        block.reset();
        return true;
    }

    if (text.length() > maxStateTextLength)
        return false;

    auto& cache = StateTextCache::forThisThread();

    if (auto* cached = cache.findBlock (text))
    {
        block = *cached;
        // encodeStateText adds blocks without checking their size, so a cached block can exceed
        // the limit and is checked here.
        return block.getSize() <= maxStateBytes;
    }

    if (! hasAcceptableByteCount (text))
        return false;

    // Decoding into a separate block leaves the caller's state alone when the text turns out to be
    // malformed.
    juce::MemoryBlock decoded;

    if (! decoded.fromBase64Encoding (text) || decoded.getSize() > maxStateBytes)
        return false;

    cache.add (decoded, text);
    block = std::move (decoded);
    return true;
}
