/*
 * Keeps the interface settings as attributes of one XML element in the active profile's folder.
 * Nothing is cached: a getter parses the file again, and a setter loads it, changes its attributes
 * and saves the whole element, so a change of profile takes effect with the next call. A missing
 * or unreadable file loads as an empty element and the getters then give their defaults. save
 * writes only when something differs and first moves an unreadable file aside. The functions at
 * the end work out interface scales and do not touch the file.
 */
#include "app/UiSettings.h"
#include "app/ProfileStore.h"
#include "audio/Transport.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "sources/Metronome.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // A larger file is taken for unreadable rather than parsed on every access.
    constexpr juce::int64 fileLimit = 1024 * 1024;

    // The file's root, or null when it is missing, too large, unparsable or of another kind.
    std::unique_ptr<juce::XmlElement> readFile (const juce::File& file)
    {
        return SafeXml::readFile (file, fileLimit, "UiSettings");
    }

    // Used on reading and on writing: 2.0 becomes 1.5 and 0.5 becomes 0.85.
    float clampSidebarScale (double scale)  { return juce::jlimit (0.85f, 1.5f, (float) scale); }

    bool getBool (const char* key, bool defaultValue)
    {
        return UiSettings::load()->getBoolAttribute (key, defaultValue);
    }

    // Value has to be a type that setAttribute takes, here int, double or juce::String. Booleans
    // go through setBool and floats are cast to double first.
    template <typename Value>
    void setValue (const char* key, const Value& value)
    {
        auto xml = UiSettings::load();
        xml->setAttribute (key, value);
        UiSettings::save (*xml);
    }

    // Stored as 1 or 0, which getBoolAttribute reads back as true and false.
    void setBool (const char* key, bool value)  { setValue (key, (int) (value ? 1 : 0)); }

    // An empty text removes the key. The getter returns an empty string either way, and the file
    // holds no leftover attribute.
    void setOrRemove (const char* key, const juce::String& text)
    {
        auto xml = UiSettings::load();

        if (text.isEmpty())
            xml->removeAttribute (key);
        else
            xml->setAttribute (key, text);

        UiSettings::save (*xml);
    }

    // Clamped on reading as well, so a value edited by hand, say 3.0, comes back as 1.75.
    float getScaleOf (const char* key)          { return clampUiScale ((float) UiSettings::load()->getDoubleAttribute (key, 1.0)); }
    void setScaleOf (const char* key, float s)  { setValue (key, (double) clampUiScale (s)); }

    // One load serves both numbers, so they come from the same state of the file. They are not
    // limited to a range here: a caller has to fit them to the screen itself.
    UiSettings::WindowSize getSize (const char* widthKey, const char* heightKey, int w, int h)
    {
        const auto xml = UiSettings::load();
        return { xml->getIntAttribute (widthKey, w), xml->getIntAttribute (heightKey, h) };
    }

    // Both attributes go into one save, so the file never holds a new width beside an old height.
    void setSize (const char* widthKey, const char* heightKey, int w, int h)
    {
        auto xml = UiSettings::load();
        xml->setAttribute (widthKey, w);
        xml->setAttribute (heightKey, h);
        UiSettings::save (*xml);
    }
}

namespace UiSettings
{
juce::File getFile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("ui_settings.xml");
}

// Never returns null, which the callers rely on when they use the result unchecked. The empty
// element is not written to disk until a setter saves it.
std::unique_ptr<juce::XmlElement> load()
{
    if (auto xml = readFile (getFile()))
        return xml;

    return std::make_unique<juce::XmlElement> ("UiSettings");
}

// Returns true when the file holds these settings afterwards, including when it held them already.
// The setters built on it ignore the result, so a failed write leaves the old value to be read
// next time.
bool save (const juce::XmlElement& settings)
{
    const auto file = getFile();

    if (const auto current = readFile (file))
    {
        // The order of attributes counts in this comparison. Setting an existing key keeps its
        // place, so storing an unchanged value still compares equal and spares the write.
        if (current->isEquivalentTo (&settings, false))
            return true;
    }
    else if (file.existsAsFile())
    {
        // Keep what the player had; the fresh file holds only the keys set since.
        const auto aside = file.getSiblingFile ("ui_settings_unreadable.xml");
        // Only the latest unreadable file is kept. If it cannot be moved, save gives up and leaves
        // it where it is rather than writing over it.
        aside.deleteFile();
        if (! file.moveFileTo (aside))
            return false;
    }

    return SafeFile::writeText (file, settings.toString()).isEmpty();
}

bool fileExists()               { return getFile().existsAsFile(); }
// Asks whether the key is present, not what it says: a stored 0 counts here, while
// getWelcomeCompleted returns false for it.
bool hasWelcomeCompleted()      { return load()->hasAttribute ("welcomeCompleted"); }

// A profile that has a settings file but no such key is marked as done, and one without a file is
// left alone. This has to run before another setter creates the file, or a new profile would be
// marked too.
void migrateWelcomeCompleted()
{
    if (fileExists() && ! hasWelcomeCompleted())
        setWelcomeCompleted (true);
}

float getScale()                { return getScaleOf ("scale"); }
void setScale (float s)         { setScaleOf ("scale", s); }
float getJamScale()             { return getScaleOf ("jamScale"); }
void setJamScale (float s)      { setScaleOf ("jamScale", s); }
float getPracticeScale()        { return getScaleOf ("practiceScale"); }
void setPracticeScale (float s) { setScaleOf ("practiceScale", s); }

// The sidebar has a narrower range, 0.85 to 1.5, than the 0.75 to 1.75 of the other scales.
float getJamSidebarScale()          { return clampSidebarScale (load()->getDoubleAttribute ("jamSidebarScale", 1.0)); }
void setJamSidebarScale (float s)   { setValue ("jamSidebarScale", (double) clampSidebarScale (s)); }

bool getAlwaysOnTop()                   { return getBool ("alwaysOnTop", false); }
void setAlwaysOnTop (bool v)            { setBool ("alwaysOnTop", v); }
bool getHeaderAnalyzer()                { return getBool ("headerAnalyzer", false); }
void setHeaderAnalyzer (bool v)         { setBool ("headerAnalyzer", v); }
// The second argument is the answer while the key is missing, so this one is on in a new profile.
// Changing such a default also changes it for existing profiles that never stored the key.
bool getJamDrumFills()                  { return getBool ("jamDrumFills", true); }
void setJamDrumFills (bool v)           { setBool ("jamDrumFills", v); }
bool getJamDrumsA()                     { return getBool ("jamDrumsA", true); }
void setJamDrumsA (bool v)              { setBool ("jamDrumsA", v); }
bool getJamDrumsB()                     { return getBool ("jamDrumsB", true); }
void setJamDrumsB (bool v)              { setBool ("jamDrumsB", v); }
bool getJamScaleCustomized()            { return getBool ("jamScaleCustomized", false); }
void setJamScaleCustomized (bool v)     { setBool ("jamScaleCustomized", v); }
bool getJamSectionBEnabled()            { return getBool ("jamSectionBEnabled", false); }
void setJamSectionBEnabled (bool v)     { setBool ("jamSectionBEnabled", v); }
bool getJamSidebarCollapsed()           { return getBool ("jamSidebarCollapsed", false); }
void setJamSidebarCollapsed (bool v)    { setBool ("jamSidebarCollapsed", v); }
bool getJamSidebarLoops()               { return getBool ("jamSidebarLoops", false); }
void setJamSidebarLoops (bool v)        { setBool ("jamSidebarLoops", v); }
bool getJamWindowWidthCustomized()      { return getBool ("jamWindowWidthCustomized", false); }
void setJamWindowWidthCustomized (bool v) { setBool ("jamWindowWidthCustomized", v); }
// Only workspace 1 is stored as 1. Any other number, 2 for example, is stored as 0.
void setJamWorkspace (int workspace)    { setBool ("jamWorkspace", workspace == 1); }
// The caller supplies the default, which counts only until the key has been stored once.
bool getKeysRigEnabled (bool d)         { return getBool ("keysRigEnabled", d); }
void setKeysRigEnabled (bool v)         { setBool ("keysRigEnabled", v); }
bool getMetronomeExpanded()             { return getBool ("metronomeExpanded", false); }
void setMetronomeExpanded (bool v)      { setBool ("metronomeExpanded", v); }
bool getMetronomeVisible()              { return getBool ("metronomeVisible", false); }
void setMetronomeVisible (bool v)       { setBool ("metronomeVisible", v); }
bool getMicrophoneDeniedNoticeShown()   { return getBool ("microphoneDeniedNoticeShown", false); }
bool getMiniMode()                      { return getBool ("miniMode", false); }
void setMiniMode (bool v)               { setBool ("miniMode", v); }
bool getWelcomeCompleted()              { return getBool ("welcomeCompleted", false); }
void setWelcomeCompleted (bool v)       { setBool ("welcomeCompleted", v); }
bool getPracticeScaleCustomized()       { return getBool ("practiceScaleCustomized", false); }
void setPracticeScaleCustomized (bool v){ setBool ("practiceScaleCustomized", v); }
bool getRecorderExpanded()              { return getBool ("recorderExpanded", false); }
void setRecorderExpanded (bool v)       { setBool ("recorderExpanded", v); }
bool getRecorderVisible()               { return getBool ("recorderVisible", false); }
void setRecorderVisible (bool v)        { setBool ("recorderVisible", v); }
bool getRiffVisible()                   { return getBool ("riffVisible", false); }
void setRiffVisible (bool v)            { setBool ("riffVisible", v); }
bool getSceneGuideShown()               { return getBool ("sceneGuideShown", false); }
void setSceneGuideShown (bool v)        { setBool ("sceneGuideShown", v); }
bool getSetlistMode()                   { return getBool ("setlistMode", false); }
void setSetlistMode (bool v)            { setBool ("setlistMode", v); }
bool getShowExtraMidiPorts()            { return getBool ("showExtraMidiPorts", false); }
void setShowExtraMidiPorts (bool v)     { setBool ("showExtraMidiPorts", v); }
bool getShowPluginSceneLetters()        { return getBool ("showPluginSceneLetters", true); }
void setShowPluginSceneLetters (bool v) { setBool ("showPluginSceneLetters", v); }
bool getShowWelcomeAtStartup()          { return getBool ("showWelcomeAtStartup", false); }
void setShowWelcomeAtStartup (bool v)   { setBool ("showWelcomeAtStartup", v); }
bool getTunerExpanded()                 { return getBool ("tunerExpanded", false); }
void setTunerExpanded (bool v)          { setBool ("tunerExpanded", v); }
bool getTunerMute()                     { return getBool ("tunerMute", true); }
void setTunerMute (bool v)              { setBool ("tunerMute", v); }
bool getTunerVisible()                  { return getBool ("tunerVisible", false); }
void setTunerVisible (bool v)           { setBool ("tunerVisible", v); }
bool getUpdateAutoCheck()               { return getBool ("updateAutoCheck", true); }
void setUpdateAutoCheck (bool v)        { setBool ("updateAutoCheck", v); }

void setMicrophoneDeniedNoticeShown (bool shown)
{
    // Setting false while the key is missing matches the default, so no attribute is added.
    if (getMicrophoneDeniedNoticeShown() != shown)
        setBool ("microphoneDeniedNoticeShown", shown);
}

juce::String getRecorderQuitTake()              { return load()->getStringAttribute ("recorderQuitTake"); }
void setRecorderQuitTake (const juce::String& v) { setOrRemove ("recorderQuitTake", v); }
juce::String getRecorderQuitError()             { return load()->getStringAttribute ("recorderQuitError"); }
void setRecorderQuitError (const juce::String& v) { setOrRemove ("recorderQuitError", v); }

juce::String getSkippedUpdate()                 { return load()->getStringAttribute ("skippedUpdate"); }
// Unlike the recorder texts above, an empty value stays in the file as an empty attribute. Reading
// gives the same result.
void setSkippedUpdate (const juce::String& v)   { setValue ("skippedUpdate", v); }

juce::int64 getLastUpdateCheck()
{
    // Kept as text because a time in milliseconds does not fit the int that getIntAttribute
    // returns. A missing key gives 0.
    return load()->getStringAttribute ("lastUpdateCheck", "0").getLargeIntValue();
}

void setLastUpdateCheck (juce::int64 ms)        { setValue ("lastUpdateCheck", juce::String (ms)); }

juce::Array<int> getDrumFavorites()
{
    juce::Array<int> ids;

    // Tokens with anything but digits are skipped, and repeats count once: "3,,x,3,12" gives 3 and
    // 12. Spaces are not trimmed, so " 5" is skipped as well.
    for (const auto& token : juce::StringArray::fromTokens (load()->getStringAttribute ("drumFavorites"), ",", {}))
        if (token.isNotEmpty() && token.containsOnly ("0123456789"))
            ids.addIfNotAlreadyThere (token.getIntValue());

    return ids;
}

// Negative and repeated ids are dropped and the order of the rest is kept: -1, 4, 4, 2 is stored
// as "4,2".
void setDrumFavorites (const juce::Array<int>& ids)
{
    juce::Array<int> kept;
    for (auto id : ids)
        if (id >= 0)
            kept.addIfNotAlreadyThere (id);

    juce::StringArray tokens;
    for (auto id : kept)
        tokens.add (juce::String (id));

    setValue ("drumFavorites", tokens.joinIntoString (","));
}

juce::String getJamLoopFolder()
{
    auto xml = load();
    // Tests for the key rather than for a text, so a folder deliberately set to empty stays empty
    // and does not bring the old file's value back.
    if (xml->hasAttribute ("jamLoopFolder"))
        return xml->getStringAttribute ("jamLoopFolder");

    const auto legacy = getFile().getSiblingFile ("jam_loop_folder.txt");
    if (! legacy.existsAsFile())
        return {};

    // The value is returned even when the save below fails. The old file is still there then, and
    // the next call tries the move again.
    const auto folder = SafeFile::readMarker (legacy, 64 * 1024);
    xml->setAttribute ("jamLoopFolder", folder);

    // The old file goes only once its value is safely in the store.
    if (save (*xml))
        legacy.deleteFile();

    return folder;
}

void setJamLoopFolder (const juce::String& folder)  { setValue ("jamLoopFolder", folder); }

WindowSize getJamWindowSize (int w, int h)          { return getSize ("jamWindowWidth", "jamWindowHeight", w, h); }
void setJamWindowSize (int w, int h)                { setSize ("jamWindowWidth", "jamWindowHeight", w, h); }
WindowSize getPracticeWindowSize (int w, int h)     { return getSize ("practiceWindowWidth", "practiceWindowHeight", w, h); }
void setPracticeWindowSize (int w, int h)           { setSize ("practiceWindowWidth", "practiceWindowHeight", w, h); }

void applyMetronomeSettings (Metronome& metronome, Transport& transport)
{
    // One load supplies all three values. A profile without them gets sound 1, -12 dB and 120 BPM.
    const auto xml = load();
    metronome.setSound (xml->getIntAttribute ("metronomeSound", 1));
    metronome.setLevelDb ((float) xml->getDoubleAttribute ("metronomeLevelDb", -12.0));
    transport.setBpm (xml->getDoubleAttribute ("metronomeBpm", 120.0));
}

// Sets the same three keys that applyMetronomeSettings reads, with one save instead of three.
void saveMetronomeSettings (const Metronome& metronome, const Transport& transport)
{
    auto xml = load();
    xml->setAttribute ("metronomeSound", metronome.getSound());
    xml->setAttribute ("metronomeLevelDb", (double) metronome.getLevelDb());
    xml->setAttribute ("metronomeBpm", transport.getBpm());
    save (*xml);
}
}

float clampUiScale (float scale)
{
    return juce::jlimit (0.75f, 1.75f, scale);
}

float defaultUiScaleFor (int baseWidth, int baseHeight)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With no display to measure, the upper limit of clampUiScale is returned.
    if (display == nullptr)
        return 1.75f;

    return defaultUiScaleForArea (display->userArea, baseWidth, baseHeight);
}

// The tighter direction decides. For an area of 1920 x 1080 and a base of 1200 x 800, the height
// gives 1032 / 800 = 1.29 and the width 1904 / 1200 = 1.59, so the scale is 1.29. An area of 800 x
// 600 gives 0.65, which is raised to 0.75, so the window can then be larger than the area. A base
// size of 0 counts as 1 to avoid dividing by zero.
float defaultUiScaleForArea (juce::Rectangle<int> area, int baseWidth, int baseHeight)
{
    return clampUiScale (juce::jmin ((float) (area.getHeight() - 48) / (float) juce::jmax (baseHeight, 1),
                                     (float) (area.getWidth() - 16) / (float) juce::jmax (baseWidth, 1)));
}
