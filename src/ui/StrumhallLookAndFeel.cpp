/*
 * Gives the program's JUCE widgets their look by overriding the drawing, font and layout hooks and
 * passing most of them to shared style functions. A button's component ID is looked up in a table
 * to find its style, and finer state such as a key hint, scene index or loading flag is read from
 * the component's properties. Sliders and labels try the custom style first and fall back to
 * JUCE's own drawing when it declines. The constructor sets the default colours that widgets use
 * unless they set their own.
 */
#include "ui/StrumhallLookAndFeel.h"
#include "ui/ButtonStyles.h"
#include "ui/MenuPainters.h"
#include "look/Palette.h"
#include "ui/PopupMenuWindows.h"
#include "ui/TitleBarButton.h"
#include "ui/WidgetStyles.h"
#include "ui/WindowChrome.h"

namespace
{
    // Ties one component ID to a style. buttonStyleFor searches the list from the top and takes
    // the first match.
    struct IdStyle { const char* id; StrumhallLookAndFeel::ButtonStyle style; };
    using BS = StrumhallLookAndFeel::ButtonStyle;

    // Several IDs may share a style: practiceUp and practiceDown both give practiceTool. IDs must
    // match exactly, capitals included, so renaming a component without changing its entry here
    // silently turns it into a defaultPad button.
    const IdStyle idStyles[] = {
        { "toggleSwitch", BS::toggleSwitch }, { "practiceFit", BS::practiceFit }, { "partName", BS::partName },
        { "appModeLink", BS::appModeLink }, { "sidebarTab", BS::sidebarTab }, { "rigTab", BS::rigTab },
        { "rigPathDot", BS::rigPathDot }, { "modeToggle", BS::modeToggle }, { "setlistExpand", BS::setlistExpand },
        { "controlMuteLabel", BS::controlMuteLabel }, { "controlMuteLed", BS::controlMuteLed },
        { "statusDeviceLink", BS::statusDeviceLink }, { "pluginPower", BS::pluginPower },
        { "sceneLetter", BS::sceneLetter }, { "addScene", BS::addScene }, { "recorderRecBtn", BS::recorderRecBtn },
        { "floatingBarClose", BS::floatingBarClose }, { "moreMenu", BS::moreMenu }, { "jamDrums", BS::jamDrums },
        { "freeLoopBtn", BS::freeLoopBtn }, { "practiceExplorer", BS::practiceExplorer },
        { "practiceJournal", BS::practiceJournal }, { "practiceUp", BS::practiceTool },
        { "practiceDown", BS::practiceTool }, { "practiceDocument", BS::practiceTool },
        { "practiceMarker", BS::practiceTool }, { "linkLesson", BS::linkBadge }, { "linkTab", BS::linkBadge },
        { "controlDecrease", BS::controlIcon }, { "controlIncrease", BS::controlIcon },
        { "controlPrevious", BS::controlIcon }, { "controlNext", BS::controlIcon },
        { "riffPlayMode", BS::riffPlayMode }, { "presetName", BS::presetName },
        { "presetSave", BS::iconButton }, { "presetBrowse", BS::iconButton }, { "presetRevert", BS::iconButton },
        { "presetPrev", BS::iconButton }, { "presetNext", BS::iconButton }, { "managePlugins", BS::iconButton },
        { "toolMetronome", BS::iconButton }, { "toolTuner", BS::iconButton }, { "toolRecorder", BS::iconButton },
        { "toolPin", BS::iconButton }, { "toolSettings", BS::iconButton }, { "toolWindowToggle", BS::iconButton },
        { "metronomePlay", BS::iconButton }, { "tunerMute", BS::iconButton }, { "tunerTone", BS::iconButton },
        { "recorderFolder", BS::iconButton }, { "practiceSearch", BS::iconButton },
        { "recorderLoop", BS::iconButton }, { "riffDrums", BS::iconButton }, { "riffLoop", BS::iconButton },
        { "riffBpmSync", BS::iconButton }, { "riffPlay", BS::iconButton }, { "riffStop", BS::iconButton },
        { "recorderSave", BS::iconButton }, { "recorderPlay", BS::iconButton }, { "recorderTrash", BS::iconButton },
        { "riffDubRec", BS::iconButton }, { "riffUndo", BS::iconButton }, { "recorderUndo", BS::iconButton },
        { "pluginEdit", BS::iconButton },
    };

}

//==============================================================================
juce::Colour sceneColour (int index)
{
    // Only 0 to 3 have a colour of their own. Any other index, such as the -1 that ledColour
    // passes when no scene is set, gives the secondary text colour.
    switch (index)
    {
        case 0:  return Palette::sceneA;
        case 1:  return Palette::sceneB;
        case 2:  return Palette::sceneC;
        case 3:  return Palette::sceneD;
        default: return Palette::textSecondary;
    }
}

//==============================================================================
StrumhallLookAndFeel::StrumhallLookAndFeel()
{
    using namespace juce;
    // Used for fonts that ask for the default sans-serif; getTypefaceForFont below then has the
    // first say on which face is loaded.
    setDefaultSansSerifTypefaceName (uiTypefaceName());

    // Look-and-feel colours are defaults: a colour set on a component itself still wins in
    // findColour. On and off button colours are equal here, so a toggled button does not look
    // different through these entries alone.
    const std::pair<int, Colour> ids[] = {
        { ResizableWindow::backgroundColourId, Palette::darkest },
        { TextButton::buttonColourId, Palette::panel },
        { TextButton::buttonOnColourId, Palette::panel },
        { TextButton::textColourOffId, Palette::textPrimary },
        { TextButton::textColourOnId, Palette::textPrimary },
        { ComboBox::backgroundColourId, Palette::panel },
        { ComboBox::textColourId, Palette::textPrimary },
        { ComboBox::outlineColourId, Palette::outline },
        { ComboBox::arrowColourId, Palette::textSecondary },
        { PopupMenu::backgroundColourId, Palette::window },
        { PopupMenu::textColourId, Palette::textPrimary },
        { PopupMenu::highlightedTextColourId, Palette::textPrimary },
        { PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha (0.3f) },
        { ListBox::backgroundColourId, Palette::panel },
        { ListBox::outlineColourId, Palette::outline },
        { ListBox::textColourId, Palette::textPrimary },
        { AlertWindow::backgroundColourId, Palette::window },
        { AlertWindow::textColourId, Palette::textPrimary },
        { AlertWindow::outlineColourId, Palette::outline },
        { ProgressBar::backgroundColourId, Palette::panel },
        { ProgressBar::foregroundColourId, Palette::accent },
        { TextEditor::backgroundColourId, Palette::panel },
        { TextEditor::textColourId, Palette::textPrimary },
        { TextEditor::highlightedTextColourId, Palette::textPrimary },
        { TextEditor::outlineColourId, Palette::outline },
        { TextEditor::focusedOutlineColourId, Palette::accent },
        { TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f) },
        { Label::textColourId, Palette::textPrimary },
        { Slider::textBoxTextColourId, Palette::textPrimary },
        { BubbleComponent::backgroundColourId, Palette::panel },
        { BubbleComponent::outlineColourId, Palette::outline },
        { TableHeaderComponent::backgroundColourId, Palette::window },
        { TableHeaderComponent::textColourId, Palette::textSecondary },
        { TableHeaderComponent::outlineColourId, Palette::outline },
        { TableHeaderComponent::highlightColourId, Palette::accent.withAlpha (0.12f) },
        { ScrollBar::thumbColourId, Palette::textSecondary.withAlpha (0.45f) },
        { ScrollBar::trackColourId, Colours::transparentBlack },
        { ScrollBar::backgroundColourId, Colours::transparentBlack },
    };

    for (auto& [id, colour] : ids)
        setColour (id, colour);

    // Starts false so that the first drawButtonText call may draw a key badge; only that method
    // raises it, for the length of its nested call.
    drawingKeyHint = false;
}

StrumhallLookAndFeel::ButtonStyle StrumhallLookAndFeel::buttonStyleFor (const juce::String& componentID)
{
    // A component without an ID skips the search and gets the default style.
    if (componentID.isNotEmpty())
        for (auto& entry : idStyles)
            if (componentID == entry.id)
                return entry.style;

    return ButtonStyle::defaultPad;
}

StrumhallLookAndFeel::ComboStyle StrumhallLookAndFeel::comboStyleFor (const juce::Component& c)
{
    return c.getComponentID() == "jamScene" ? ComboStyle::jamScene : ComboStyle::standard;
}

bool StrumhallLookAndFeel::flag (const juce::Component& c, const juce::Identifier& name, bool fallback)
{
    // The pointer tells a missing property from one set to false: with a fallback of true, a
    // stored false still returns false, and only a missing property returns true.
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? (bool) *v : fallback;
}

int StrumhallLookAndFeel::integer (const juce::Component& c, const juce::Identifier& name, int fallback)
{
    // As in flag, a stored 0 is a real value and does not give way to the fallback.
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? (int) *v : fallback;
}

juce::String StrumhallLookAndFeel::text (const juce::Component& c, const juce::Identifier& name)
{
    // A missing property reads as an empty string, which callers such as drawButtonText take as
    // "not set".
    return c.getProperties()[name].toString();
}

juce::Colour StrumhallLookAndFeel::ledColour (const juce::Button& b)
{
    // The colour follows the button's style first and its state second, so a style without a case
    // here falls back to its text colours.
    switch (buttonStyleFor (b))
    {
        case ButtonStyle::controlMuteLed:
            // On wins over loading: a button that is both is red, one that is only loading is
            // yellow, and one that is neither is green.
            if (b.getToggleState())           return Palette::red;
            if (flag (b, StyleProperty::loading)) return Palette::yellow;
            return Palette::green;

        case ButtonStyle::rigPathDot:
            return flag (b, StyleProperty::pathMuted) ? Palette::textSecondary : Palette::green;

        case ButtonStyle::sceneLetter:
            // The fallback of -1 lies outside 0 to 3, so a button with no scene index gets the
            // neutral colour and not that of scene 0.
            return sceneColour (integer (b, StyleProperty::sceneIndex, -1));

        default:
            // The constructor gives both IDs the same colour, so the two states differ only where
            // a button or a parent sets its own.
            return b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId
                                                    : juce::TextButton::textColourOffId);
    }
}

juce::Typeface::Ptr StrumhallLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A null face means that the font is not one of the program's own, and JUCE then looks for it
    // in the usual way.
    if (auto face = findUiTypeface (font))
        return face;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Colour StrumhallLookAndFeel::colourProperty (const juce::Component& c, const juce::Identifier& name)
{
    // An opaque ARGB value does not fit a signed 32-bit int: 0xff102030 is 4279246896. Reading 64
    // bits and then cutting to 32 keeps the bits, also when the value was stored as the negative
    // int -15720400. A missing property gives 0, which is transparent black.
    return juce::Colour ((juce::uint32) (juce::int64) c.getProperties()[name]);
}

//==============================================================================
void StrumhallLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    // JUCE's suggested background colour is ignored; the pad style works from the button itself.
    drawButtonStylePad (g, b, highlighted, down);
}

juce::Font StrumhallLookAndFeel::getTextButtonFont (juce::TextButton& b, int buttonHeight)
{
    return getButtonStyleFont (b, buttonHeight);
}

void StrumhallLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down)
{
    // A button with a key hint is drawn in two steps, badge first and then the normal content
    // through a nested call. Buttons up to 55 pixels wide and the floating bar's close button show
    // no badge even when a hint is set.
    const auto key = text (b, StyleProperty::keyHint);

    // The key badge sits at the right; everything else is drawn again, shifted left by half its room.
    if (key.isNotEmpty() && ! drawingKeyHint && b.getWidth() > 55
        && buttonStyleFor (b) != ButtonStyle::floatingBarClose)
    {
        // The badge is placed inside the button with 6 pixels kept free at either side.
        const auto area = b.getLocalBounds().toFloat().withTrimmedLeft (6.0f).withTrimmedRight (6.0f);
        // Drawn before the transform is added, so the badge stays at its place while the content
        // moves. The returned width sets the size of that move.
        const auto badge = drawKeyHintBadge (g, area, key, b.isEnabled());

        // Restores the graphics state on leaving the block, so the shift does not leak into later
        // drawing.
        juce::Graphics::ScopedSaveState saved (g);
        // Half of the badge plus a 4 pixel gap: a badge 20 wide moves the content 12 pixels left,
        // which centres it in the room that is left.
        g.addTransform (juce::AffineTransform::translation (-(badge + 4.0f) / 2.0f, 0.0f));
        // Makes the nested call skip this branch. Without it the method would call itself without
        // end; the setter puts the old value back on return.
        const juce::ScopedValueSetter<bool> drawing (drawingKeyHint, true);
        drawButtonText (g, b, highlighted, down);
        return;
    }

    drawButtonStyleContent (*this, g, b, highlighted, down);
}

void StrumhallLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool down)
{
    // The switch is drawn whole by the pad style; other toggle buttons keep JUCE's tick box and
    // text.
    if (buttonStyleFor (b) == ButtonStyle::toggleSwitch)
        drawButtonStylePad (g, b, highlighted, down);
    else
        LookAndFeel_V4::drawToggleButton (g, b, highlighted, down);
}

//==============================================================================
void StrumhallLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor& editor)
{
    drawTextEditorBackgroundStyle (g, w, h, editor);
}

void StrumhallLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int w, int h, juce::TextEditor& editor)
{
    drawTextEditorOutlineStyle (g, w, h, editor);
}

void StrumhallLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                     bool isOpen, bool isMouseOver)
{
    drawTreeviewOpenerStyle (g, area, isOpen, isMouseOver);
}

void StrumhallLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                         juce::TextLayout&)
{
    // Only the alert is passed on. The text area and layout that JUCE prepared are not used, so a
    // change to them has no effect on what is drawn here.
    drawAlertBoxStyle (g, alert);
}

juce::Array<int> StrumhallLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    return getAlertButtonWidths (buttons);
}

juce::Font StrumhallLookAndFeel::getAlertWindowTitleFont()       { return headingFont (15.0f, juce::Font::bold); }
juce::Font StrumhallLookAndFeel::getAlertWindowMessageFont()     { return semiBoldFont (14.0f); }
juce::Font StrumhallLookAndFeel::getAlertWindowFont()            { return headingFont (10.5f, juce::Font::bold); }

void StrumhallLookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool, int, int, int, int, juce::ComboBox& box)
{
    // JUCE's pressed flag and arrow-button rectangle are dropped, so the style has only the box
    // and its size to go by.
    drawComboBoxStyle (g, w, h, box);
}

juce::Font StrumhallLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (14.0f, juce::Font::bold);
}

void StrumhallLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    positionComboBoxTextStyle (box, label);
}

void StrumhallLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A false result means that the label has no custom style and nothing has replaced the
    // standard drawing.
    if (! drawLabelStyle (g, label))
        LookAndFeel_V2::drawLabel (g, label);
}

juce::Font StrumhallLookAndFeel::getLabelFont (juce::Label& label)
{
    return getLabelStyleFont (label);
}

void StrumhallLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float sliderPos,
                                             float minSliderPos, float maxSliderPos,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The custom style is given only the main position. The minimum and maximum positions, which
    // sliders with two or three thumbs need, reach JUCE's version alone.
    if (! drawLinearSliderStyle (g, x, y, w, h, sliderPos, slider))
        LookAndFeel_V4::drawLinearSlider (g, x, y, w, h, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void StrumhallLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float position,
                                             float startAngle, float endAngle, juce::Slider& slider)
{
    drawRotarySliderStyle (g, x, y, w, h, position, startAngle, endAngle, slider);
}

void StrumhallLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    drawResizeGrip (g, { 0.0f, 0.0f, (float) w, (float) h }, isMouseOver, isMouseDragging);
}

juce::Rectangle<int> StrumhallLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    // The size returned here comes back as w and h in drawTooltip, so the two style functions must
    // agree on font and margins or the text will not fit.
    return getTooltipStyleBounds (tipText, screenPos, parentArea);
}

void StrumhallLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& tipText, int w, int h)
{
    drawTooltipStyle (g, tipText, w, h);
}

void StrumhallLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name,
                                                  int, int w, int h, bool over, bool down, int flags)
{
    drawTableHeaderColumnStyle (g, name, w, h, over, down, flags);
}

void StrumhallLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // The image that JUCE offers as a cache is left unused, so the box is drawn from its path on
    // every paint.
    drawCallOutBoxStyle (g, path);
}

float StrumhallLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 8.0f;
}

//==============================================================================
void StrumhallLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    // The fill comes first and covers the whole window; the one-pixel frame is then drawn over its
    // edge.
    g.fillAll (Palette::window);
    g.setColour (Palette::accent.withAlpha (0.55f));
    g.drawRect (0, 0, w, h, 1);
}

void StrumhallLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& itemText, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A separator has no text, tick or icon, so it is finished here and must not reach
    // drawMenuRow.
    if (isSeparator)
    {
        // The line is inset 12 pixels at each end. At 25 wide, one pixel is left; anything
        // narrower would give a line of no or negative width.
        if (area.getWidth() >= 25)
        {
            g.setColour (Palette::outline.brighter (0.2f));
            // Centred in height: in a separator 9 pixels high, the line lies 4 pixels below the
            // top.
            g.fillRect (area.getX() + 12, area.getY() + (area.getHeight() - 1) / 2, area.getWidth() - 24, 1);
        }
        return;
    }

    // JUCE passes a null pointer when the item has no text colour, and transparent black carries
    // that meaning on to the row.
    drawMenuRow (g, area, itemText, shortcutKeyText, isHighlighted, isTicked, {}, false, isActive,
                 textColour != nullptr ? *textColour : juce::Colours::transparentBlack, hasSubMenu);

    // Drawn after the row so that the highlight does not cover it. The icon is fitted into a box
    // 24 wide with 3 pixels free above and below, so a row 28 high leaves 22; jmax keeps the
    // height from going negative in a very low row. Inactive items show it at half strength.
    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> ((float) area.getX() + 6.0f, (float) area.getY() + 3.0f, 24.0f,
                                                     juce::jmax (0.0f, (float) area.getHeight() - 6.0f)),
                          juce::RectanglePlacement::centred, isActive ? 1.0f : 0.5f);
}

void StrumhallLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    drawMenuSectionHeader (g, area, sectionName, false);
}

juce::Font StrumhallLookAndFeel::getPopupMenuFont()
{
    return semiBoldFont (14.0f);
}

void StrumhallLookAndFeel::getIdealPopupMenuItemSize (const juce::String& itemText, bool isSeparator, int standardHeight,
                                                      int& idealWidth, int& idealHeight)
{
    // JUCE's size is the starting point and the limits below can only raise it, so separators keep
    // exactly what JUCE gives them.
    LookAndFeel_V4::getIdealPopupMenuItemSize (itemText, isSeparator, standardHeight, idealWidth, idealHeight);

    if (! isSeparator)
    {
        idealHeight = juce::jmax (idealHeight, 28);
        // The text is measured at 15 although the menu font is 14, which leaves some slack. The 68
        // is added for everything beside the text: a width of 100.2 rounds up to 101 and asks for
        // 169.
        idealWidth = juce::jmax (idealWidth, (int) std::ceil (semiBoldFont (15.0f).getStringWidthFloat (itemText)) + 68);
    }
}

void StrumhallLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    registerPopupMenuWindow (window);
}

//==============================================================================
void StrumhallLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                       int, int, const juce::Image* icon, bool)
{
    // The space that JUCE sets aside for the title is not passed on, so the title's place is
    // decided in WindowChrome.
    WindowChrome::drawTitleBar (g, window, w, h, icon);
}

juce::Button* StrumhallLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The window that asked for the button takes ownership of it, so it is not kept or deleted
    // here.
    return new TitleBarButton (buttonType);
}

void StrumhallLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                          juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                          juce::Button* closeButton, bool)
{
    // Buttons are placed from the right edge inwards, close first. The last argument, JUCE's wish
    // for buttons on the left, is ignored.
    auto right = x + w;
    for (auto* button : { closeButton, maximiseButton, minimiseButton })
    {
        // A window may lack some buttons. Skipping one before right moves leaves no gap: without a
        // maximise button, minimise sits directly beside close.
        if (button == nullptr)
            continue;
        button->setBounds (right - TitleBarButton::width, y, TitleBarButton::width, h);
        right -= TitleBarButton::width;
    }
}
