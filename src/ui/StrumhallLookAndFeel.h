#pragma once

#include "look/UiFonts.h"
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

// The application's one look-and-feel: the dark theme of every window. It
// sets the palette's colour ids, gives the UI's fonts (Noto Sans ships inside
// the program for where the named typefaces are missing) and draws every
// widget in the style its component ID and properties select (see
// StyleProperty); the drawing itself lives in ButtonStyles, WidgetStyles,
// MenuPainters and WindowChrome. The application makes it the default before
// the main window is built and removes it at shutdown. Message thread only.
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
    static juce::Colour colourProperty (const juce::Component& c, const juce::Identifier& name);

    // The colour a button's LED or caption takes from its style and properties.
    static juce::Colour ledColour (const juce::Button& b);

    bool isDrawingKeyHint() const noexcept   { return drawingKeyHint; }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    // A toggle button with the ID "toggleSwitch" is a switch; any other a tick box with its text.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    //==============================================================================
    // Text editors, labels, combo boxes, sliders and the other widgets
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour background,
                                   bool isOpen, bool isMouseOver) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

    //==============================================================================
    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component&) override;

    //==============================================================================
    // Document windows: our own title bar
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

private:
    bool drawingKeyHint = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrumhallLookAndFeel)
};
