// The rig record and its "PRESET" element: round trips, the reader's limits
// and defaults, scene names and the state text with its per-thread cache.

#include "rig/Preset.h"
#include "rig/StateTextCache.h"
#include <gtest/gtest.h>
#include <functional>
#include <cmath>
#include <thread>

namespace
{
// The path is built from the name, so plug-ins with different names count as different although
// they share one uniqueId.
juce::PluginDescription description (const juce::String& name, bool instrument = false)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
    d.manufacturerName = "Tonmarr Tests";
    d.uniqueId = 0x1234;
    d.isInstrument = instrument;
    return d;
}

// Size and seed together set the content. Seed 1 starts 7, 38, 69 and seed 2 starts 14, 45, 76, so
// blocks of equal size still differ.
juce::MemoryBlock bytes (int size, int seed)
{
    juce::MemoryBlock block ((size_t) size);
    for (int i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) ((i * 31 + seed * 7) & 0xff);
    return block;
}

PresetSlot slot (const juce::String& name, int seed, bool instrument = false)
{
    PresetSlot s;
    s.description = description (name, instrument);
    s.displayName = name + " slot";
    s.state = bytes (100 + seed, seed);
    return s;
}

// The element belongs to the returned parent, so a caller that takes a pointer to the PRESET child
// has to keep the parent alive.
std::unique_ptr<juce::XmlElement> written (const Preset& p)
{
    auto parent = std::make_unique<juce::XmlElement> ("PRESETS");
    writePresetElement (*parent, p);
    return parent;
}

// Going through text also tests escaping and number formatting, which passing the element straight
// to the reader would not. False means that the text did not parse or that the reader refused it.
bool roundTrip (const Preset& in, Preset& out)
{
    // Through the text form, as the library file stores it.
    auto text = written (in)->toString();
    auto parsed = juce::parseXML (text);
    return parsed != nullptr && parsed->getFirstChildElement() != nullptr
        && readPresetElement (*parsed->getFirstChildElement(), out);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// The least a slot needs: without a PLUGIN child the reader refuses the slot and the whole preset
// with it.
const char* const plugin = "<PLUGIN name=\"Gain\" format=\"VST3\" file=\"/x/Gain.vst3\" uniqueId=\"1\"/>";
}

TEST (Preset, RoundTripsAFullRig)
{
    Preset p;
    p.name = "Crunch";
    p.group = "Live";
    p.inputGainDb = -3.5f;
    p.outputGainDb = 2.25f;
    // -120 dB here and 36 dB for the keys are the two ends of the accepted range, so both limits
    // have to survive the trip.
    p.guitarGainDb = -120.0f;
    p.guitarBypassed = true;
    p.keysGainDb = 36.0f;
    p.keysEnabled = true;
    p.keysDevice = "midi-dev-7";
    p.keysChannel = 5;
    // The empty middle name has to keep its place, or "Ld" would move to scene 1. Three names go
    // in and four come back, since the reader fills the list up to four.
    p.sceneNames = { "Cln", "", "Ld" };
    p.activeScene = 2;

    auto amp = slot ("Amp", 1);
    amp.icon = "amp";
    amp.bypassed = true;
    amp.midiRouted = true;
    amp.scenesEnabled = true;
    // Only scenes 0 and 3 get a state, so a writer or reader that closed the gap would put the
    // second one in the wrong scene.
    amp.sceneStates[0] = bytes (10, 3);
    amp.sceneStates[3] = bytes (20000, 4);
    // Scene 2 is bypassed but has no state, so its flag must be stored on its own.
    amp.sceneBypassed = { true, false, true, false };
    p.guitarSlots.add (amp);

    auto delay = slot ("Delay", 2);
    // An empty state is allowed and has to come back empty, not as a failed read.
    delay.state.reset();
    p.guitarSlots.add (delay);

    p.keysSlots.add (slot ("Piano", 5, true));
    p.keysSlots.add (slot ("Chorus", 6));

    Preset q;
    ASSERT_TRUE (roundTrip (p, q));

    EXPECT_EQ (q.name, "Crunch");
    EXPECT_EQ (q.group, "Live");
    EXPECT_FLOAT_EQ (q.inputGainDb, -3.5f);
    EXPECT_FLOAT_EQ (q.outputGainDb, 2.25f);
    EXPECT_FLOAT_EQ (q.guitarGainDb, -120.0f);
    EXPECT_TRUE (q.guitarBypassed);
    EXPECT_FLOAT_EQ (q.keysGainDb, 36.0f);
    EXPECT_TRUE (q.keysEnabled);
    EXPECT_EQ (q.keysDevice, "midi-dev-7");
    EXPECT_EQ (q.keysChannel, 5);
    EXPECT_EQ (q.sceneNames, (juce::StringArray { "Cln", "", "Ld", "" }));
    EXPECT_EQ (q.activeScene, 2);

    ASSERT_EQ (q.guitarSlots.size(), 2);
    const auto& a = q.guitarSlots.getReference (0);
    EXPECT_TRUE (a.description.isDuplicateOf (amp.description));
    EXPECT_EQ (a.description.fileOrIdentifier, amp.description.fileOrIdentifier);
    EXPECT_EQ (a.displayName, "Amp slot");
    EXPECT_EQ (a.icon, "amp");
    EXPECT_TRUE (a.bypassed);
    EXPECT_TRUE (a.midiRouted);
    EXPECT_TRUE (a.scenesEnabled);
    EXPECT_EQ (a.state, amp.state);
    EXPECT_EQ (a.sceneStates[0], amp.sceneStates[0]);
    EXPECT_TRUE (a.sceneStates[1].isEmpty());
    EXPECT_EQ (a.sceneStates[3], amp.sceneStates[3]);
    EXPECT_EQ (a.sceneBypassed, amp.sceneBypassed);

    const auto& d = q.guitarSlots.getReference (1);
    EXPECT_TRUE (d.state.isEmpty());
    EXPECT_FALSE (d.scenesEnabled);   // written as 0, so not the reader's default

    ASSERT_EQ (q.keysSlots.size(), 2);
    EXPECT_TRUE (q.keysSlots[0].description.isInstrument);
    EXPECT_EQ (q.keysSlots[1].state, p.keysSlots[1].state);
    // The keys rig has a reader default of its own for this flag, so it is checked apart from the
    // guitar slots.
    EXPECT_FALSE (q.keysSlots[0].scenesEnabled);
}

TEST (Preset, WritesTheElementInItsStoredForm)
{
    Preset p;
    p.name = "Plain";
    auto s = slot ("Gain", 1);
    s.state = juce::MemoryBlock ("\x01\x02\x03", 3);
    p.guitarSlots.add (s);
    p.keysEnabled = true;   // alone, does not make the keys rig stored
    // The channel does not make the keys rig stored either: without an INSTRUMENT element both
    // settings are lost, and they read back as off and 0 below.
    p.keysChannel = 3;

    auto parent = written (p);
    auto* e = parent->getChildByName ("PRESET");
    ASSERT_NE (e, nullptr);

    EXPECT_EQ (e->getAttributeName (0), "name");
    // The position is checked as well as the value, since the order of the attributes is part of
    // the stored form.
    EXPECT_EQ (e->getAttributeName (5), "guitarBypassed");
    EXPECT_EQ (e->getStringAttribute ("guitarBypassed"), "0");
    // With no named scene and scene 0 active there is nothing to tell about scenes, so both the
    // attribute and the list are left out.
    EXPECT_FALSE (e->hasAttribute ("activeScene"));
    EXPECT_EQ (e->getChildByName ("SCENES"), nullptr);
    EXPECT_EQ (e->getChildByName ("INSTRUMENT"), nullptr);

    auto* slotElement = e->getChildByName ("SLOT");
    ASSERT_NE (slotElement, nullptr);
    EXPECT_FALSE (slotElement->hasAttribute ("icon"));
    EXPECT_EQ (slotElement->getStringAttribute ("scenesEnabled"), "0");
    EXPECT_EQ (slotElement->getChildByName ("SCENE_STATE"), nullptr);
    // JUCE's own 64-character form, not RFC 4648 base64.
    EXPECT_EQ (slotElement->getChildElementAllSubText ("STATE", {}), juce::MemoryBlock ("\x01\x02\x03", 3).toBase64Encoding());
    // The number before the full stop is the size in bytes, here 3. The reader needs it to know
    // how many characters must follow.
    EXPECT_TRUE (slotElement->getChildElementAllSubText ("STATE", {}).startsWith ("3."));

    Preset q;
    ASSERT_TRUE (readPresetElement (*e, q));
    EXPECT_EQ (q.activeScene, 0);
    EXPECT_EQ (q.sceneNames, (juce::StringArray { "", "", "", "" }));
    EXPECT_FALSE (q.keysEnabled);
    EXPECT_EQ (q.keysChannel, 0);

    // A named scene alone makes the scenes stored, four of them.
    p.sceneNames = { "", "  Solo  " };
    // This frees the old element tree, so e points to nothing until it is fetched again from the
    // new parent.
    parent = written (p);
    e = parent->getChildByName ("PRESET");
    ASSERT_NE (e->getChildByName ("SCENES"), nullptr);
    EXPECT_EQ (e->getChildByName ("SCENES")->getNumChildElements(), 4);
    auto* scene1 = e->getChildByName ("SCENES")->getChildElement (1);
    // The name is trimmed first and then cut to three characters: "  Solo  " becomes "Solo" and
    // then "Sol". Cutting first would have left two spaces and an S.
    EXPECT_EQ (scene1->getStringAttribute ("name"), "Sol");
    EXPECT_EQ (scene1->getStringAttribute ("named"), "1");
    // An unnamed scene is written too, but without the mark, so a default name in the file is not
    // taken for one the user gave.
    EXPECT_FALSE (e->getChildByName ("SCENES")->getChildElement (0)->hasAttribute ("named"));

    // A keys gain that is not zero (NaN included) writes the keys rig.
    p.keysGainDb = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to zero, so it counts as a gain worth storing and the writer does not drop it
    // silently.
    EXPECT_NE (written (p)->getChildByName ("PRESET")->getChildByName ("INSTRUMENT"), nullptr);
}

TEST (Preset, ReadsScenesWithTheirDefaultsAndLimits)
{
    // Scene 1 holds its default name without the mark and so stays unnamed, while the mark makes
    // the same kind of name count for scene 2. "Chorus" is no default and needs no mark. Index 7
    // and the missing index are skipped without failing the read.
    auto xml = parse ("<PRESET name='  Trim me ' activeScene='9'><SCENES>"
                      "<SCENE index='1' name='B'/>"
                      "<SCENE index='2' name='C' named='1'/>"
                      "<SCENE index='7' name='Bad'/>"
                      "<SCENE name='NoIndex'/>"
                      "<SCENE index='3' name='  Chorus '/>"
                      "</SCENES></PRESET>");
    Preset p;
    ASSERT_TRUE (readPresetElement (*xml, p));
    EXPECT_EQ (p.name, "Trim me");
    EXPECT_EQ (p.sceneNames, (juce::StringArray { "", "", "C", "Cho" }));
    // An active scene out of range is moved to the nearest valid one: 9 becomes 3, and -2 below
    // becomes 0.
    EXPECT_EQ (p.activeScene, 3);
    EXPECT_TRUE (p.hasNamedScenes());

    // The same Preset is read into again on purpose: the names from the first read must be gone
    // afterwards.
    xml = parse ("<PRESET activeScene='-2'/>");
    ASSERT_TRUE (readPresetElement (*xml, p));
    EXPECT_EQ (p.activeScene, 0);
    EXPECT_EQ (p.sceneNames.size(), 4);
    EXPECT_FALSE (p.hasNamedScenes());

    EXPECT_EQ (getDefaultSceneName (0), "A");
    EXPECT_EQ (getDefaultSceneName (3), "D");
    EXPECT_EQ (getDefaultSceneName (4), "");
    EXPECT_EQ (getDefaultSceneName (-1), "");
    EXPECT_FALSE (isSceneNamed ("   "));
    EXPECT_TRUE (isSceneNamed (" x "));
    // A list that is too long is cut to four, just as a short one is filled up.
    EXPECT_EQ (normaliseSceneNames ({ "a", "b", "c", "d", "e" }).size(), 4);
}

TEST (Preset, ReadsSlotsWithTheirDefaults)
{
    // Scene 2 has a flag and no text. Index 9 is out of range and its text is one character short
    // for 3 bytes, so the read can succeed only if such an entry is skipped before its text is
    // decoded.
    const auto text = juce::String ("<PRESET><SLOT displayName=' spaced '>") + plugin
                    + "<STATE></STATE>"
                    + "<SCENE_STATE index='2' bypassed='1'/>"
                    + "<SCENE_STATE index='9' bypassed='1'>3.AAA</SCENE_STATE>"
                    + "</SLOT><INSTRUMENT channel='40'><SLOT>" + plugin + "</SLOT></INSTRUMENT></PRESET>";
    auto xml = parse (text);
    Preset p;
    ASSERT_TRUE (readPresetElement (*xml, p));

    ASSERT_EQ (p.guitarSlots.size(), 1);
    const auto& s = p.guitarSlots.getReference (0);
    EXPECT_TRUE (s.scenesEnabled);   // older files: per-scene settings on
    // Unlike the preset's own name, a display name keeps its spaces.
    EXPECT_EQ (s.displayName, " spaced ");
    EXPECT_TRUE (s.state.isEmpty());
    EXPECT_TRUE (s.sceneBypassed[2]);
    EXPECT_TRUE (s.sceneStates[2].isEmpty());
    EXPECT_EQ (s.description.name, "Gain");

    // The channel is limited to 0 to 16 and not refused: 40 becomes 16, and -3 below becomes 0.
    EXPECT_EQ (p.keysChannel, 16);
    ASSERT_EQ (p.keysSlots.size(), 1);
    // Where scenesEnabled is missing, a keys slot reads as off and a guitar slot as on.
    EXPECT_FALSE (p.keysSlots[0].scenesEnabled);

    xml = parse ("<PRESET><INSTRUMENT channel='-3'/></PRESET>");
    ASSERT_TRUE (readPresetElement (*xml, p));
    EXPECT_EQ (p.keysChannel, 0);
}

TEST (Preset, SceneStateFallsBackToTheMainState)
{
    PresetSlot s;
    s.state = bytes (8, 1);
    s.bypassed = false;
    s.scenesEnabled = true;
    s.sceneStates[1] = bytes (8, 2);
    // Scene 1 has a state and a flag, scene 2 only the flag. A scene's bypass counts only along
    // with a state of its own, so scene 2 uses the slot's main settings for both.
    s.sceneBypassed = { false, true, true, false };

    EXPECT_EQ (s.getSceneState (1), s.sceneStates[1]);
    EXPECT_TRUE (s.getSceneBypassed (1));
    EXPECT_EQ (s.getSceneState (2), s.state);      // empty scene entry
    EXPECT_FALSE (s.getSceneBypassed (2));         // its flag alone does not count
    // An index outside the four scenes is not an error and gives the main state.
    EXPECT_EQ (s.getSceneState (5), s.state);
    EXPECT_EQ (s.getSceneState (-1), s.state);

    s.scenesEnabled = false;
    // With scenes switched off the stored scene state stays in the slot but is not used.
    EXPECT_EQ (s.getSceneState (1), s.state);
    EXPECT_FALSE (s.getSceneBypassed (1));
}

TEST (Preset, RejectsBrokenElements)
{
    const juce::String slotText = juce::String ("<SLOT>") + plugin + "</SLOT>";
    juce::String manySlots, manyKeys, manyChildren;
    // 65 is one more than a rig may hold. The guitar and keys rigs are tested apart, since each
    // has to apply the limit itself.
    for (int i = 0; i < 65; ++i) manySlots << slotText;
    for (int i = 0; i < 65; ++i) manyKeys << slotText;
    // None of these elements has a meaning for the reader, so the preset is refused for the number
    // of its children alone.
    for (int i = 0; i < 161; ++i) manyChildren << "<NOTE/>";

    // A state text must carry as many characters as its size needs, at 6 bits each. 3 bytes are 24
    // bits and fit "AAAA" exactly. 4 bytes are 32 bits and need 6 characters, so "4.AAAAA" is too
    // short. Checking this first also avoids reserving 134217728 bytes for four characters.
    const juce::String cases[] = {
        "<PRESET inputGainDb='36.5'/>",
        "<PRESET outputGainDb='nan'/>",
        "<PRESET guitarGainDb='inf'/>",
        "<PRESET inputGainDb='-120.01'/>",
        "<PRESET><INSTRUMENT gainDb='-inf'/></PRESET>",
        "<PRESET><INSTRUMENT gainDb='40'/></PRESET>",
        // Exponents too long for the number reader.
        "<PRESET outputGainDb='1e123456789012'/>",
        "<PRESET><INSTRUMENT gainDb='-2.0E+00099999999999'/></PRESET>",
        "<PRESET>" + manySlots + "</PRESET>",
        "<PRESET><INSTRUMENT>" + manyKeys + "</INSTRUMENT></PRESET>",
        "<PRESET>" + manyChildren + "</PRESET>",
        "<PRESET><SLOT/></PRESET>",
        "<PRESET><INSTRUMENT><SLOT bypassed='1'/></INSTRUMENT></PRESET>",
        "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>no full stop</STATE></SLOT></PRESET>",
        "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>-5.AAAA</STATE></SLOT></PRESET>",
        "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>999999999999.AAAA</STATE></SLOT></PRESET>",
        // A short text that claims a block far larger than it carries.
        "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>134217728.AAAA</STATE></SLOT></PRESET>",
        "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>4.AAAAA</STATE></SLOT></PRESET>",
        "<PRESET><SLOT>" + juce::String (plugin) + "<SCENE_STATE index='0'>bad</SCENE_STATE></SLOT></PRESET>",
    };

    for (const auto& text : cases)
    {
        auto xml = parse (text);
        Preset p;
        // The message is cut to 120 characters because some of these texts hold 65 slots.
        EXPECT_FALSE (readPresetElement (*xml, p)) << text.substring (0, 120);
    }

    // The limits themselves are accepted.
    juce::String sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour << slotText;
    // A long exponent is no reason to refuse by itself. 2.5e+00001 is 25, and a huge negative
    // exponent gives practically zero, which is in range. In the cases above the long exponents
    // are positive and lead far out of it.
    const juce::String accepted[] = { "<PRESET inputGainDb='-120' outputGainDb='36' guitarGainDb='36'/>",
                                      "<PRESET inputGainDb='2.5e+00001' outputGainDb='-1E-0300' guitarGainDb='3e-123456789012'/>",
                                      "<PRESET>" + sixtyFour + "</PRESET>",
                                      "<PRESET><SLOT>" + juce::String (plugin) + "<STATE>3.AAAA</STATE></SLOT></PRESET>" };
    for (const auto& text : accepted)
    {
        Preset p;
        EXPECT_TRUE (readPresetElement (*parse (text), p)) << text.substring (0, 120);
    }
}

TEST (Preset, TheSameRigWhateverItsNameGroupOrPlayingScene)
{
    Preset base;
    base.name = "Lead";
    // Scenes 0 and 1 are named and have states of their own, while 2 and 3 are unnamed. Several
    // cases below rest on this split.
    base.sceneNames = { "Ver", "Cho", "", "" };
    PresetSlot amp;
    amp.description.name = "Amp";
    amp.description.pluginFormatName = "VST3";
    amp.description.fileOrIdentifier = "/usr/lib/vst3/Amp.vst3";
    amp.scenesEnabled = true;
    amp.state = bytes (16, 1);
    amp.sceneStates[0] = bytes (16, 1);
    amp.sceneStates[1] = bytes (16, 2);
    base.guitarSlots.add (amp);
    PresetSlot synth;
    synth.description.name = "Synth";
    synth.state = bytes (16, 3);
    base.keysSlots.add (synth);

    struct Case { const char* change; std::function<void (Preset&)> apply; bool same; };
    // What no named scene uses does not count. Scene 2 has no name, and the main state is never
    // reached because both named scenes bring their own. Name, group, active scene and guitar gain
    // are left out of the comparison as well.
    const Case cases[] = {
        { "nothing",                     [] (Preset&) {},                                                 true },
        { "name, group and scene",       [] (Preset& p) { p.name = "Copy"; p.group = "Live"; p.activeScene = 1; }, true },
        { "the guitar gain",             [] (Preset& p) { p.guitarGainDb = -6.0f; },                      true },
        { "an unnamed scene's state",    [] (Preset& p) { p.guitarSlots.getReference (0).sceneStates[2] = bytes (16, 9); }, true },
        { "the main state under scenes", [] (Preset& p) { p.guitarSlots.getReference (0).state = bytes (16, 2); }, true },
        { "the input gain",              [] (Preset& p) { p.inputGainDb = 1.0f; },                        false },
        { "a scene name",                [] (Preset& p) { p.sceneNames.set (1, "Sol"); },                 false },
        { "a named scene's state",       [] (Preset& p) { p.guitarSlots.getReference (0).sceneStates[1] = bytes (16, 9); }, false },
        { "a named scene's bypass",      [] (Preset& p) { p.guitarSlots.getReference (0).sceneBypassed[0] = true; }, false },
        { "a slot's display name",       [] (Preset& p) { p.guitarSlots.getReference (0).displayName = "Crunch"; }, false },
        { "an added slot",               [] (Preset& p) { p.guitarSlots.add (p.guitarSlots[0]); },        false },
        { "the keys MIDI channel",       [] (Preset& p) { p.keysChannel = 2; },                           false },
        { "a keys plug-in's state",      [] (Preset& p) { p.keysSlots.getReference (0).state = bytes (16, 4); }, false },
    };

    for (const auto& c : cases)
    {
        auto changed = base;
        c.apply (changed);
        // Compared both ways round, since the answer must not depend on which preset comes first.
        EXPECT_EQ (holdSameRig (base, changed), c.same) << c.change;
        EXPECT_EQ (holdSameRig (changed, base), c.same) << c.change;
    }

    // Without named scenes the slot's own state and bypass count.
    auto plain = base;
    // With the names gone the scene states no longer matter, so the main state that was ignored
    // above now decides.
    plain.sceneNames = {};
    auto otherState = plain;
    otherState.guitarSlots.getReference (0).state = bytes (16, 7);
    EXPECT_FALSE (holdSameRig (plain, otherState));
}

TEST (Preset, StateTextCacheKeepsThirtyTwoPairsPerThread)
{
    // Earlier tests may have encoded states on this thread. Emptying its cache first is what gives
    // the zero at the end its meaning.
    StateTextCache::forThisThread().clear();

    std::thread worker ([]
    {
        auto& cache = StateTextCache::forThisThread();
        cache.clear();

        const auto first = bytes (64, 0);
        const auto firstText = encodeStateText (first);
        EXPECT_EQ (cache.getNumPairs(), 1);
        // Encoding an equal block again returns the same text and adds no second pair.
        EXPECT_EQ (encodeStateText (first), firstText);
        EXPECT_EQ (cache.getNumPairs(), 1);

        // 31 more blocks with other seeds bring the cache to exactly 32 pairs, with nothing
        // dropped yet.
        for (int i = 1; i < 32; ++i)
            encodeStateText (bytes (64, i));

        EXPECT_EQ (cache.getNumPairs(), 32);
        EXPECT_NE (cache.findText (first), nullptr);

        encodeStateText (bytes (64, 32));   // the 33rd drops the first
        EXPECT_EQ (cache.getNumPairs(), 32);
        // The first block was looked up just before the 33rd came in and is dropped all the same,
        // so a lookup does not protect a pair: the oldest to arrive goes first.
        EXPECT_EQ (cache.findText (first), nullptr);
        EXPECT_NE (cache.findText (bytes (64, 1)), nullptr);

        // Decoding fills the cache too, and a cached text decodes to a copy.
        cache.clear();
        juce::XmlElement e ("STATE");
        e.addTextElement (firstText);
        juce::MemoryBlock out;
        ASSERT_TRUE (decodeStateText (&e, out));
        EXPECT_EQ (out, first);
        // The pair is found from its text here, whereas the checks above looked it up by its
        // block.
        EXPECT_NE (cache.findBlock (firstText), nullptr);
        // Emptying the result must not touch the cached block. If the two shared memory, the
        // second decode would give back an empty state.
        out.reset();
        ASSERT_TRUE (decodeStateText (&e, out));
        EXPECT_EQ (out, first);

        // No element leaves the block as it is.
        EXPECT_TRUE (decodeStateText (nullptr, out));
        EXPECT_EQ (out, first);

        // A state too large to keep is still encoded, never cached.
        cache.clear();
        // 24 * 1024 * 1024 is 25165824 bytes, the number the text has to start with.
        juce::MemoryBlock huge ((size_t) 24 * 1024 * 1024, true);
        const auto hugeText = encodeStateText (huge);
        EXPECT_TRUE (hugeText.startsWith ("25165824."));
        EXPECT_EQ (cache.getNumPairs(), 0);
    });
    worker.join();

    // The worker filled a cache of its own: none of its pairs is here.
    EXPECT_EQ (StateTextCache::forThisThread().getNumPairs(), 0);
}
