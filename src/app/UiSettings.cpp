#include "app/UiSettings.h"
#include "app/ProfileStore.h"
#include "platform/SafeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr juce::int64 fileLimit = 1024 * 1024;

    std::unique_ptr<juce::XmlElement> readSettings()
    {
        const auto file = UiSettings::getFile();
        if (file.existsAsFile() && file.getSize() <= fileLimit)
            if (auto xml = juce::parseXMLIfTagMatches (file, "UiSettings"))
                return xml;

        return std::make_unique<juce::XmlElement> ("UiSettings");
    }

    template <typename Value>
    void writeSetting (const char* key, Value value)
    {
        auto xml = readSettings();
        if (xml->hasAttribute (key) && xml->getStringAttribute (key) == juce::var (value).toString())
            return;

        xml->setAttribute (key, value);
        SafeFile::writeText (UiSettings::getFile(), xml->toString());
    }
}

namespace UiSettings
{
juce::File getFile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("ui_settings.xml");
}

float getScale()
{
    return clampUiScale ((float) readSettings()->getDoubleAttribute ("scale", 1.0));
}

void setScale (float scale)
{
    writeSetting ("scale", (double) clampUiScale (scale));
}

bool getAlwaysOnTop()
{
    return readSettings()->getBoolAttribute ("alwaysOnTop", false);
}

void setAlwaysOnTop (bool onTop)
{
    writeSetting ("alwaysOnTop", onTop);
}

static bool readFlag (const char* key, bool fallback)
{
    return readSettings()->getBoolAttribute (key, fallback);
}

bool getMiniMode()                 { return readFlag ("miniMode", false); }
bool getMetronomeVisible()         { return readFlag ("metronomeVisible", false); }
bool getMetronomeExpanded()        { return readFlag ("metronomeExpanded", false); }
bool getTunerVisible()             { return readFlag ("tunerVisible", false); }
bool getTunerExpanded()            { return readFlag ("tunerExpanded", false); }
bool getTunerMute()                { return readFlag ("tunerMute", true); }
bool getRecorderVisible()          { return readFlag ("recorderVisible", false); }
bool getRecorderExpanded()         { return readFlag ("recorderExpanded", false); }
bool getRiffVisible()              { return readFlag ("riffVisible", false); }
bool getSetlistMode()              { return readFlag ("setlistMode", false); }
bool getShowPluginSceneLetters()   { return readFlag ("showPluginSceneLetters", true); }
bool getHeaderAnalyzer()           { return readFlag ("headerAnalyzer", false); }
}

float clampUiScale (float scale)
{
    return juce::jlimit (0.75f, 1.75f, scale);
}

float defaultUiScaleFor (int baseWidth, int baseHeight)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return 1.75f;

    const auto area = display->userArea;
    return clampUiScale (juce::jmin ((float) (area.getHeight() - 48) / (float) juce::jmax (baseHeight, 1),
                                     (float) (area.getWidth() - 16) / (float) juce::jmax (baseWidth, 1)));
}
