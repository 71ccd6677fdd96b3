#include "ui/StrumhallLookAndFeel.h"
#include "ui/Palette.h"
#include "ui/ToolIcons.h"
#include "audio/PluginCategory.h"

namespace
{
    struct IdStyle { const char* id; StrumhallLookAndFeel::ButtonStyle style; };
    using BS = StrumhallLookAndFeel::ButtonStyle;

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

    // Styles drawn without the default pad.
    bool hasNoPad (BS s)
    {
        switch (s)
        {
            case BS::modeToggle: case BS::setlistExpand: case BS::controlMuteLabel: case BS::controlMuteLed:
            case BS::statusDeviceLink: case BS::rigPathDot: case BS::appModeLink: case BS::floatingBarClose:
            case BS::toggleSwitch: case BS::sidebarTab: case BS::partName:
                return true;
            default:
                return false;
        }
    }

    juce::Colour propertyColour (const juce::Component& c, const juce::Identifier& name)
    {
        return juce::Colour ((juce::uint32) (juce::int64) c.getProperties()[name]);
    }

    bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids)
    {
        for (auto* candidate : ids)
            if (id == candidate)
                return true;
        return false;
    }

    juce::PathStrokeType iconStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    // The tool icon an icon button shows, or -1 when its icon is drawn here.
    int toolIconFor (const juce::Button& b)
    {
        const auto id = b.getComponentID();
        const bool on = b.getToggleState();

        if (id == "toolMetronome")                                        return 2;
        if (id == "toolTuner")                                            return 1;
        if (id == "toolSettings")                                         return 3;
        if (id == "pluginEdit")                                           return 4;
        if (isOneOf (id, { "metronomePlay", "recorderPlay", "riffPlay" })) return on ? 16 : 15;
        if (id == "tunerMute")                                            return on ? 20 : 19;
        if (id == "tunerTone")                                            return 19;
        if (id == "recorderFolder")                                       return 8;
        if (isOneOf (id, { "recorderSave", "presetSave" }))               return 7;
        if (isOneOf (id, { "riffUndo", "recorderUndo" }))                 return 18;
        if (id == "managePlugins")                                        return 6;
        if (id == "presetRevert")                                         return 17;
        if (id == "presetPrev")                                           return 12;
        if (id == "presetNext")                                           return 11;

        if (id == "setlistExpand")
        {
            if (StrumhallLookAndFeel::flag (b, StyleProperty::horizontalSidebar))
                return on ? 9 : 10;
            return on ? 12 : 11;
        }

        return -1;
    }

    float iconInset (const juce::String& id)
    {
        if (id.startsWith ("tool"))                                                    return 9.0f;
        if (isOneOf (id, { "recorderRecBtn", "riffDubRec" }))                          return 8.0f;
        if (id == "pluginEdit")                                                        return 2.5f;
        if (id == "riffDrums")                                                         return 4.0f;
        if (id.startsWith ("preset") || id == "setlistExpand")                         return 10.0f;
        return 6.0f;
    }

    // Tool icons sit in a square centred in the whole button, not the inset area.
    juce::Rectangle<float> toolIconSquare (const juce::Button& b)
    {
        const auto bounds = b.getLocalBounds().toFloat();
        const auto id = b.getComponentID();
        const auto h = bounds.getHeight();
        const float base = id == "riffPlay" ? 0.64f * h : (id.startsWith ("riff") ? 0.5f * h : 18.0f);
        const float side = juce::jmin (juce::jmax (base, 18.0f), juce::jmin (bounds.getWidth(), h) - 6.0f);

        if (side <= 0.0f)
            return {};
        return juce::Rectangle<float> (side, side).withCentre (bounds.getCentre());
    }

    juce::Colour iconColour (const juce::Button& b, bool highlighted, bool down)
    {
        const auto id = b.getComponentID();
        const bool on = b.getToggleState();
        const bool glow = StrumhallLookAndFeel::flag (b, StyleProperty::glow);

        if (! b.isEnabled())
            return Palette::textSecondary;
        if (id == "recorderLoop" && StrumhallLookAndFeel::flag (b, StyleProperty::practiceLoop))
            return b.findColour (juce::TextButton::textColourOffId).withAlpha (on ? 1.0f : 0.6f);
        if (glow && isOneOf (id, { "recorderSave", "recorderTrash", "riffUndo", "recorderUndo" }))
            return Palette::accent;
        if (glow && isOneOf (id, { "riffDubRec", "recorderRecBtn" }))
            return Palette::recordRed;
        if (on && isOneOf (id, { "toolPin", "toolMetronome", "toolTuner", "toolRecorder", "metronomePlay",
                                 "tunerMute", "tunerTone", "recorderLoop", "riffDrums", "riffLoop", "riffPlay",
                                 "recorderPlay" }))
            return Palette::accent;
        if (glow || down)
            return Palette::accent;
        if (highlighted)
            return Palette::accent.withAlpha (0.85f);
        return Palette::textPrimary;
    }

    // Draws the icon of an icon button; false when the button's icon is not
    // one drawn from paths.
    bool drawButtonIcon (juce::Graphics& g, const juce::Button& b, juce::Colour colour)
    {
        const auto id = b.getComponentID();
        const auto tool = toolIconFor (b);
        g.setColour (colour);

        if (tool >= 0)
        {
            paintToolIcon (g, tool, toolIconSquare (b));
            return true;
        }

        const auto area = b.getLocalBounds().toFloat().reduced (iconInset (id));
        const auto ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
        const auto cx = area.getCentreX(), cy = area.getCentreY();
        juce::Path p;

        if (id == "toolRecorder")
        {
            g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (area.getCentre()));
        }
        else if (id == "toolPin")
        {
            p.addEllipse (cx - 4.0f, cy - 6.0f, 8.0f, 8.0f);
            p.startNewSubPath (cx, cy + 2.0f);
            p.lineTo (cx, cy + 8.0f);
            p.startNewSubPath (cx - 3.0f, cy + 1.0f);
            p.lineTo (cx + 3.0f, cy + 1.0f);
            g.strokePath (p, iconStroke (1.8f));
        }
        else if (id == "presetBrowse")
        {
            for (int i = 0; i < 3; ++i)
            {
                const auto row = (float) (7 * i);
                g.fillEllipse (ax + 1.0f, cy - 8.5f + row, 3.0f, 3.0f);
                g.fillRoundedRectangle (ax + 7.0f, cy - 8.0f + row, juce::jmax (0.0f, aw - 8.0f), 2.0f, 1.0f);
            }
        }
        else if (isOneOf (id, { "recorderLoop", "riffLoop" }))
        {
            const auto k = 0.42f * juce::jmin (aw, ah), v = 0.62f * k;
            p.startNewSubPath (cx, cy);
            p.cubicTo (cx + 0.55f * k, cy - v, cx + k, cy - v, cx + k, cy);
            p.cubicTo (cx + k, cy + v, cx + 0.55f * k, cy + v, cx, cy);
            p.cubicTo (cx - 0.55f * k, cy - v, cx - k, cy - v, cx - k, cy);
            p.cubicTo (cx - k, cy + v, cx - 0.55f * k, cy + v, cx, cy);
            g.strokePath (p, iconStroke (1.8f));
        }
        else if (id == "recorderTrash")
        {
            p.startNewSubPath (ax + 3.0f, ay + 6.0f);
            p.lineTo (ax + aw - 3.0f, ay + 6.0f);
            p.startNewSubPath (cx - 3.0f, ay + 3.0f);
            p.lineTo (cx + 3.0f, ay + 3.0f);
            p.addRoundedRectangle (ax + 4.0f, ay + 6.0f, juce::jmax (0.0f, aw - 8.0f), juce::jmax (0.0f, ah - 7.0f), 1.5f);
            p.startNewSubPath (cx, ay + 9.0f);
            p.lineTo (cx, ay + ah - 4.0f);
            g.strokePath (p, iconStroke (1.8f));
        }
        else if (id == "riffBpmSync")
        {
            const auto r = 0.42f * juce::jmin (aw, ah);
            p.addCentredArc (cx, cy, r, r, 0.0f, -0.47124f, 2.98451f, true);
            p.addCentredArc (cx, cy, r, r, 0.0f, 2.67035f, 6.12611f, true);
            p.startNewSubPath (cx, cy - 3.5f);
            p.lineTo (cx, cy + 3.5f);
            g.strokePath (p, iconStroke (1.8f));
            g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre ({ cx + 0.62f * r, cy - 0.55f * r }));
            g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre ({ cx - 0.62f * r, cy + 0.55f * r }));
        }
        else if (id == "riffDrums")
        {
            drawPluginCategoryIcon (g, "drums", area, colour);
        }
        else if (id == "riffStop")
        {
            const auto s = juce::jlimit (1.0f, 1.8f, 0.04f * (float) b.getHeight());
            if (StrumhallLookAndFeel::flag (b, StyleProperty::restartMode))
            {
                g.fillRoundedRectangle (cx - 7.0f * s, cy - 6.0f * s, 2.5f * s, 12.0f * s, 1.0f);
                p.addTriangle (cx + 6.0f * s, cy - 6.0f * s, cx + 6.0f * s, cy + 6.0f * s, cx - 3.5f * s, cy);
                g.fillPath (p);
            }
            else
            {
                g.fillRoundedRectangle (cx - 5.0f * s, cy - 5.0f * s, 10.0f * s, 10.0f * s, 1.5f * s);
            }
        }
        else
        {
            return false;
        }

        return true;
    }

    // The power symbol of a chain row: accent while the plug-in plays, grey
    // while it is bypassed.
    void drawPowerButton (juce::Graphics& g, const juce::Button& b, bool highlighted, bool down)
    {
        const auto pad = b.getLocalBounds().toFloat().reduced (0.5f);
        auto fill = Palette::panel;
        if (down)
            fill = fill.brighter (0.06f);
        else if (highlighted)
            fill = fill.brighter (0.03f);

        g.setColour (fill);
        g.fillRoundedRectangle (pad, 6.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (pad, 6.0f, 1.0f);

        const bool on = b.getToggleState();
        const auto dim = Palette::textPrimary.withAlpha (0.7f);
        juce::Colour colour;
        if (down)
            colour = on ? Palette::accent.brighter (0.12f) : dim;
        else
            colour = on ? Palette::accent : (highlighted ? dim : Palette::textSecondary);

        const auto c = juce::jmax (pad.getHeight() - 12.0f, 0.0f);
        const auto d = juce::jmax (pad.getWidth() - 12.0f, 0.0f);
        const auto e = juce::jmin (c, d);
        if (e <= 0.0f)
            return;

        const auto t = juce::jmax (0.09f * e, 1.2f);
        const auto cx = pad.getX() + 6.0f + d / 2.0f;
        const auto cy = pad.getY() + 6.0f + c / 2.0f + 0.03f * e;
        const auto r = 0.36f * e;

        juce::Path ring, stroked;
        ring.addCentredArc (cx, cy, r, r, 0.0f, 0.48869f, 5.79449f, true);
        iconStroke (t).createStrokedPath (stroked, ring);

        g.setColour (colour);
        g.fillPath (stroked);
        g.fillRoundedRectangle (cx - t / 2.0f, cy - r - 0.55f * t, t, 1.05f * t + r, t / 2.0f);
    }
}

//==============================================================================
juce::Colour sceneColour (int index)
{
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
    setDefaultSansSerifTypefaceName (uiTypefaceName());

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

    drawingKeyHint = false;
}

StrumhallLookAndFeel::ButtonStyle StrumhallLookAndFeel::buttonStyleFor (const juce::String& componentID)
{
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
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? (bool) *v : fallback;
}

int StrumhallLookAndFeel::integer (const juce::Component& c, const juce::Identifier& name, int fallback)
{
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? (int) *v : fallback;
}

juce::String StrumhallLookAndFeel::text (const juce::Component& c, const juce::Identifier& name)
{
    return c.getProperties()[name].toString();
}

juce::Colour StrumhallLookAndFeel::ledColour (const juce::Button& b)
{
    switch (buttonStyleFor (b))
    {
        case ButtonStyle::controlMuteLed:
            if (b.getToggleState())           return Palette::red;
            if (flag (b, StyleProperty::loading)) return Palette::yellow;
            return Palette::green;

        case ButtonStyle::rigPathDot:
            return flag (b, StyleProperty::pathMuted) ? Palette::textSecondary : Palette::green;

        case ButtonStyle::sceneLetter:
            return sceneColour (integer (b, StyleProperty::sceneIndex, -1));

        default:
            return b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId
                                                    : juce::TextButton::textColourOffId);
    }
}

juce::Typeface::Ptr StrumhallLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = findUiTypeface (font))
        return face;

    return LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void StrumhallLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    const auto style = buttonStyleFor (b);
    const auto area = b.getLocalBounds().toFloat().reduced (style == ButtonStyle::addScene ? 1.0f : 0.5f);

    if (style == ButtonStyle::sceneLetter && flag (b, StyleProperty::sceneBar))
    {
        const auto colour = sceneColour (integer (b, StyleProperty::sceneIndex, -1));
        const bool active = flag (b, StyleProperty::sceneActive);
        g.setColour (active ? colour : Palette::panel);
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (active ? colour : colour.withAlpha (0.5f));
        g.drawRoundedRectangle (area, 6.0f, 1.0f);
        return;
    }

    if (hasNoPad (style))
    {
        if (style == ButtonStyle::appModeLink && b.getToggleState())
        {
            g.setColour (Palette::panel);
            g.fillRoundedRectangle (area, 8.0f);
        }
        return;
    }

    if (style == ButtonStyle::pluginPower)
    {
        drawPowerButton (g, b, highlighted, down);
        return;
    }

    // The default pad: palette fill brightened under the mouse, or moved toward
    // the button's state colour in every state.
    auto fill = Palette::panel;
    if (b.getProperties().contains (StyleProperty::stateFill))
        fill = fill.interpolatedWith (propertyColour (b, StyleProperty::stateFill), 0.3f);
    else if (down)
        fill = fill.brighter (0.06f);
    else if (highlighted)
        fill = fill.brighter (0.03f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);

    const auto base = flag (b, StyleProperty::practiceLoopText) ? b.findColour (juce::TextButton::textColourOffId)
                                                                : Palette::accent;
    auto outline = Palette::outline;
    float thickness = 1.0f;

    if (flag (b, StyleProperty::glow))
    {
        if (b.getProperties().contains (StyleProperty::glowColour))
            outline = propertyColour (b, StyleProperty::glowColour);
        else if (b.getComponentID() == "recorderRecBtn" || flag (b, StyleProperty::recGlow))
            outline = Palette::recordRed;
        else
            outline = Palette::accent;
        thickness = 1.5f;
    }
    else if (down)
    {
        outline = base;
        thickness = 1.2f;
    }
    else if (highlighted)
    {
        outline = base.withAlpha (0.65f);
        thickness = 1.2f;
    }

    g.setColour (outline);
    g.drawRoundedRectangle (area, 6.0f, thickness);
}

juce::Font StrumhallLookAndFeel::getTextButtonFont (juce::TextButton& b, int buttonHeight)
{
    if (flag (b, StyleProperty::compactShortcut))
        return semiBoldFont (12.0f);
    if (flag (b, StyleProperty::jamControl))
        return headingFont (14.0f, juce::Font::bold);

    switch (buttonStyleFor (b))
    {
        case ButtonStyle::presetName:       return semiBoldFont (14.0f);
        case ButtonStyle::modeToggle:
        case ButtonStyle::rigTab:
        case ButtonStyle::controlMuteLabel: return headingFont (11.0f, juce::Font::bold);
        case ButtonStyle::appModeLink:      return headingFont (11.0f, juce::Font::bold);
        case ButtonStyle::sceneLetter:      return headingFont (14.0f, juce::Font::bold);
        case ButtonStyle::statusDeviceLink: return uiFont (11.0f);
        default:                            return uiFont (juce::jmin (13.0f, (float) buttonHeight * 0.5f));
    }
}

void StrumhallLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down)
{
    const auto style = buttonStyleFor (b);
    auto area = b.getLocalBounds().toFloat();

    switch (style)
    {
        case ButtonStyle::controlMuteLed:
        case ButtonStyle::rigPathDot:
        {
            const float d = style == ButtonStyle::rigPathDot ? 6.0f : 8.0f;
            g.setColour (ledColour (b));
            g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (area.getCentre()));
            return;
        }
        case ButtonStyle::iconButton:
        case ButtonStyle::setlistExpand:
            if (drawButtonIcon (g, b, iconColour (b, highlighted, down)) || b.getButtonText().isEmpty())
                return;
            break;
        case ButtonStyle::pluginPower:
            return;
        case ButtonStyle::toggleSwitch:
            if (b.getButtonText().isEmpty())
                return;
            break;
        default:
            break;
    }

    auto colour = ledColour (b);
    if (style == ButtonStyle::sceneLetter && flag (b, StyleProperty::sceneBar) && flag (b, StyleProperty::sceneActive))
        colour = Palette::darkest;
    if (flag (b, StyleProperty::glow) || (style == ButtonStyle::partName && flag (b, StyleProperty::current)))
        colour = Palette::accent;
    if (flag (b, StyleProperty::placeholder))
        colour = Palette::textSecondary;
    if (! b.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    if ((highlighted || down) && style == ButtonStyle::statusDeviceLink)
        colour = colour.brighter (0.35f);

    g.setFont (getTextButtonFont (b, b.getHeight()));
    auto textArea = area.reduced (6.0f, 0.0f);

    if (style == ButtonStyle::presetName)
    {
        const auto subtitle = text (b, StyleProperty::subtitle);
        const auto suffix = text (b, StyleProperty::accentSuffix);

        if (subtitle.isNotEmpty())
        {
            auto top = textArea.removeFromTop (textArea.getHeight() * 0.58f);
            g.setColour (colour);
            g.drawFittedText (b.getButtonText(), top.toNearestInt(), juce::Justification::centredBottom, 1);
            g.setFont (uiFont (11.0f));
            g.setColour (flag (b, StyleProperty::subtitleWarn) ? Palette::yellow : Palette::textSecondary);
            g.drawFittedText (subtitle, textArea.toNearestInt(), juce::Justification::centredTop, 1);
            return;
        }

        juce::AttributedString s;
        s.append (b.getButtonText(), g.getCurrentFont(), colour);
        if (suffix.isNotEmpty())
            s.append (suffix, g.getCurrentFont(), Palette::accent);
        s.setJustification (juce::Justification::centred);
        s.draw (g, textArea);
        return;
    }

    if (style == ButtonStyle::modeToggle && text (b, StyleProperty::detail).isNotEmpty())
    {
        g.setColour (colour);
        g.drawFittedText (b.getButtonText() + "  |  " + text (b, StyleProperty::detail),
                          textArea.toNearestInt(), juce::Justification::centred, 1);
        return;
    }

    const bool leftAligned = flag (b, StyleProperty::dropdown) && ! flag (b, StyleProperty::centred);
    g.setColour (colour);
    g.drawFittedText (b.getButtonText(), textArea.toNearestInt(),
                      leftAligned ? juce::Justification::centredLeft : juce::Justification::centred, 1);
}

juce::Font StrumhallLookAndFeel::getLabelFont (juce::Label& l)
{
    return l.getFont();
}

juce::Font StrumhallLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (flag (box, StyleProperty::nameDropdown))
        return semiBoldFont (14.0f);
    return uiFont (13.0f);
}

juce::Font StrumhallLookAndFeel::getPopupMenuFont()              { return uiFont (13.0f); }
juce::Font StrumhallLookAndFeel::getAlertWindowTitleFont()       { return headingFont (15.0f, juce::Font::bold); }
juce::Font StrumhallLookAndFeel::getAlertWindowMessageFont()     { return uiFont (13.0f); }
juce::Font StrumhallLookAndFeel::getAlertWindowFont()            { return uiFont (12.0f); }
