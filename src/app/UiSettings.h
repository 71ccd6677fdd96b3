#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class Metronome;
class Transport;

// The UI preferences of the active profile, one attribute per key of
// ui_settings.xml. Nothing is cached: every getter reads the file and every
// setter reads it, changes one attribute and writes it back when it changed.
// Message thread only.
namespace UiSettings
{
    // The file's root element, or an empty UiSettings element (all defaults)
    // when the file is missing, unreadable, too large or of another kind.
    std::unique_ptr<juce::XmlElement> load();

    // Writes the element unless the file already holds an equivalent one.
    // An unreadable file is first set aside as ui_settings_unreadable.xml.
    // Returns false when the file could not be written (the old one stays whole).
    bool save (const juce::XmlElement& settings);

    bool fileExists();
    bool hasWelcomeCompleted();

    // Profiles from before the welcome existed have settings but no
    // welcomeCompleted: they are marked completed so the welcome is not shown.
    void migrateWelcomeCompleted();
    juce::File getFile();

    float getScale();                       void setScale (float scale);
    bool getAlwaysOnTop();                  void setAlwaysOnTop (bool onTop);
    juce::Array<int> getDrumFavorites();    void setDrumFavorites (const juce::Array<int>& ids);
    bool getHeaderAnalyzer();               void setHeaderAnalyzer (bool);
    bool getJamDrumFills();                 void setJamDrumFills (bool);
    bool getJamDrumsA();                    void setJamDrumsA (bool);
    bool getJamDrumsB();                    void setJamDrumsB (bool);
    juce::String getJamLoopFolder();        void setJamLoopFolder (const juce::String&);
    float getJamScale();                    void setJamScale (float);
    bool getJamScaleCustomized();           void setJamScaleCustomized (bool);
    bool getJamSectionBEnabled();           void setJamSectionBEnabled (bool);
    bool getJamSidebarCollapsed();          void setJamSidebarCollapsed (bool);
    float getJamSidebarScale();             void setJamSidebarScale (float);
    bool getJamSidebarLoops();              void setJamSidebarLoops (bool);
    bool getJamWindowWidthCustomized();     void setJamWindowWidthCustomized (bool);
    void setJamWorkspace (int workspace);
    bool getKeysRigEnabled (bool defaultValue);  void setKeysRigEnabled (bool);
    juce::int64 getLastUpdateCheck();       void setLastUpdateCheck (juce::int64 millisSince1970);
    bool getMetronomeExpanded();            void setMetronomeExpanded (bool);
    bool getMetronomeVisible();             void setMetronomeVisible (bool);
    bool getMicrophoneDeniedNoticeShown();  void setMicrophoneDeniedNoticeShown (bool);
    bool getMiniMode();                     void setMiniMode (bool);
    bool getWelcomeCompleted();             void setWelcomeCompleted (bool);
    float getPracticeScale();               void setPracticeScale (float);
    bool getPracticeScaleCustomized();      void setPracticeScaleCustomized (bool);
    bool getRecorderExpanded();             void setRecorderExpanded (bool);
    bool getRecorderVisible();              void setRecorderVisible (bool);
    // The take a quit stopped and saved (its file), or why it could not be
    // saved; told at the next start. Empty clears it.
    juce::String getRecorderQuitTake();     void setRecorderQuitTake (const juce::String& path);
    juce::String getRecorderQuitError();    void setRecorderQuitError (const juce::String& reason);
    bool getRiffVisible();                  void setRiffVisible (bool);
    bool getSceneGuideShown();              void setSceneGuideShown (bool);
    bool getSetlistMode();                  void setSetlistMode (bool);
    bool getShowExtraMidiPorts();           void setShowExtraMidiPorts (bool);
    bool getShowPluginSceneLetters();       void setShowPluginSceneLetters (bool);
    bool getShowWelcomeAtStartup();         void setShowWelcomeAtStartup (bool);
    juce::String getSkippedUpdate();        void setSkippedUpdate (const juce::String&);
    bool getTunerExpanded();                void setTunerExpanded (bool);
    bool getTunerMute();                    void setTunerMute (bool);
    bool getTunerVisible();                 void setTunerVisible (bool);
    bool getUpdateAutoCheck();              void setUpdateAutoCheck (bool);

    struct WindowSize { int width = 0, height = 0; };
    WindowSize getJamWindowSize (int defaultWidth, int defaultHeight);
    void setJamWindowSize (int width, int height);
    WindowSize getPracticeWindowSize (int defaultWidth, int defaultHeight);
    void setPracticeWindowSize (int width, int height);

    // The metronome's sound and level and the transport's tempo, in one read or write.
    void applyMetronomeSettings (Metronome& metronome, Transport& transport);
    void saveMetronomeSettings (const Metronome& metronome, const Transport& transport);
}

// A UI scale limited to 0.75 .. 1.75.
float clampUiScale (float scale);

// The largest scale at which a window of this base size fits the main display.
float defaultUiScaleFor (int baseWidth, int baseHeight);

// The same for a given user area of a display.
float defaultUiScaleForArea (juce::Rectangle<int> userArea, int baseWidth, int baseHeight);

// A window's base size and UI scale; the scaled size is what the window gets.
struct ScaledWindowSize
{
    int baseWidth = 1, baseHeight = 1;
    float scale = 1.0f;

    void setBaseSize (int width, int height)    { baseWidth = juce::jmax (1, width); baseHeight = juce::jmax (1, height); }
    float setScale (float newScale)             { return scale = clampUiScale (newScale); }
    int getWidth() const                        { return juce::jmax (1, juce::roundToInt ((float) baseWidth * scale)); }
    int getHeight() const                       { return juce::jmax (1, juce::roundToInt ((float) baseHeight * scale)); }
};
