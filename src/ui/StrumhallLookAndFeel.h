#pragma once

#include "ui/UiFonts.h"
#include <juce_gui_basics/juce_gui_basics.h>

// 0..3 are scenes A..D; anything else is the secondary text colour.
juce::Colour sceneColour (int index);

// Names of the component properties the look-and-feel reads.
namespace StyleProperty
{
    inline const juce::Identifier keyHint { "keyHint" }, glow { "glow" }, glowColour { "glowColour" },
        recGlow { "recGlow" }, stateFill { "stateFill" }, practiceLoop { "practiceLoop" },
        practiceLoopText { "practiceLoopText" }, pathMuted { "pathMuted" }, sceneIndex { "sceneIndex" },
        sceneActive { "sceneActive" }, sceneBar { "sceneBar" }, current { "current" }, loopIcon { "loopIcon" },
        dropdown { "dropdown" }, nameDropdown { "nameDropdown" }, centred { "centred" },
        placeholder { "placeholder" }, hasLink { "hasLink" }, modeIcon { "modeIcon" },
        modeIconHeight { "modeIconHeight" }, detail { "detail" }, jamWorkspaceTab { "jamWorkspaceTab" },
        loading { "loading" }, subtitle { "subtitle" }, subtitleWarn { "subtitleWarn" },
        accentSuffix { "accentSuffix" }, dubMode { "dubMode" }, looperNext { "looperNext" },
        restartMode { "restartMode" }, horizontalSidebar { "horizontalSidebar" }, glyph { "glyph" },
        compactShortcut { "compactShortcut" }, jamControl { "jamControl" }, hoverCycle { "hoverCycle" },
        cycleHovered { "cycleHovered" }, compactPicker { "compactPicker" }, drumPattern { "drumPattern" },
        searchIcon { "searchIcon" }, stepper { "stepper" }, verticalStepper { "verticalStepper" },
        valueBar { "valueBar" }, rotaryFillFromStart { "rotaryFillFromStart" },
        showRestoreGlyph { "showRestoreGlyph" };
}

// The application's one look-and-feel: the dark theme of every window.
class StrumhallLookAndFeel : public juce::LookAndFeel_V4
{
public:
    StrumhallLookAndFeel();

    // The drawing styles a button's component ID selects.
    enum class ButtonStyle
    {
        defaultPad, toggleSwitch, practiceFit, partName, appModeLink, sidebarTab, rigTab, rigPathDot,
        modeToggle, setlistExpand, controlMuteLabel, controlMuteLed, statusDeviceLink, pluginPower,
        sceneLetter, addScene, recorderRecBtn, floatingBarClose, moreMenu, jamDrums, freeLoopBtn,
        practiceExplorer, practiceJournal, practiceTool, linkBadge, controlIcon, riffPlayMode,
        presetName, iconButton
    };

    enum class ComboStyle { standard, jamScene };

    static ButtonStyle buttonStyleFor (const juce::String& componentID);
    static ButtonStyle buttonStyleFor (const juce::Component& c)   { return buttonStyleFor (c.getComponentID()); }
    static ComboStyle comboStyleFor (const juce::Component& c);

    // Property reads: a missing property is false, 0 or empty unless a default is given.
    static bool flag (const juce::Component& c, const juce::Identifier& name, bool fallback = false);
    static int integer (const juce::Component& c, const juce::Identifier& name, int fallback = 0);
    static juce::String text (const juce::Component& c, const juce::Identifier& name);

    // The colour a button's LED or caption takes from its style and properties.
    static juce::Colour ledColour (const juce::Button& b);

    bool isDrawingKeyHint() const noexcept   { return drawingKeyHint; }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

private:
    bool drawingKeyHint = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumhallLookAndFeel)
};
