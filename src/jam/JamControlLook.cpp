/*
 * Gives controls their fixed look and keeps them in step with changing state. panelButton,
 * partRowBox and levelKnob write their settings outright; the small setters compare with the
 * current value first, so calling them again with the same state causes no needless repaint or
 * layout. apply carries a whole button state through those setters, passing drawing details on as
 * component properties.
 */
#include "jam/JamControlLook.h"
#include "tools/ToolPanelLook.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace JamControlLook
{
    void panelButton (juce::TextButton& b, const juce::String& text, const juce::String& componentID, bool onAccent)
    {
        b.setButtonText (text);
        b.setComponentID (componentID);
        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);

        if (onAccent)
            b.setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    void partRowBox (juce::ComboBox& box)
    {
        box.getProperties().set (StyleProperty::nameDropdown, true);
        box.getProperties().set (StyleProperty::centred, true);
        box.setWantsKeyboardFocus (false);
        box.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
        box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    }

    void levelKnob (juce::Slider& s, double midDb, juce::Component& popupParent)
    {
        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.getProperties().set (StyleProperty::rotaryFillFromStart, true);
        s.setRange (-40.0, 6.0, 0.5);
        // Puts midDb at half of the knob's travel, so it must lie strictly between -40 and 6;
        // setRange has to come first because the skew is worked out from the range.
        s.setSkewFactorFromMidPoint (midDb);
        s.setDoubleClickReturnValue (true, midDb);
        s.setNumDecimalPlacesToDisplay (1);
        s.setTextValueSuffix (" dB");
        s.setPopupDisplayEnabled (true, false, &popupParent, 2000);
    }

    void caption (juce::Label& label, const juce::String& text)
    {
        ToolPanelLook::caption (label, text);
    }

    void setText (juce::Button& b, const juce::String& text)
    {
        if (b.getButtonText() != text)
            b.setButtonText (text);
    }

    void setTooltip (juce::SettableTooltipClient& c, const juce::String& tip)
    {
        if (c.getTooltip() != tip)
            c.setTooltip (tip);
    }

    void setToggle (juce::Button& b, bool on)
    {
        // No notification is sent, because showing a state must not act like a click on the
        // button.
        if (b.getToggleState() != on)
            b.setToggleState (on, juce::dontSendNotification);
    }

    void setEnabled (juce::Component& c, bool on)
    {
        if (c.isEnabled() != on)
            c.setEnabled (on);
    }

    void setVisible (juce::Component& c, bool on)
    {
        if (c.isVisible() != on)
            c.setVisible (on);
    }

    void setProperty (juce::Component& c, const juce::Identifier& name, const juce::var& value)
    {
        auto& props = c.getProperties();

        // A void value removes the property. The repaint is asked for here because changing a
        // component's properties does not redraw it.
        if (value.isVoid())
        {
            if (props.contains (name))
            {
                props.remove (name);
                c.repaint();
            }

            return;
        }

        if (! props.contains (name) || props[name] != value)
        {
            props.set (name, value);
            c.repaint();
        }
    }

    void setColourProperty (juce::Component& c, const juce::Identifier& name, std::optional<juce::Colour> colour)
    {
        // ARGB is an unsigned 32-bit value, so it is held as int64: opaque white stays 4294967295,
        // where an int would turn it into -1. No colour becomes void, which removes the property.
        setProperty (c, name, colour.has_value() ? juce::var ((juce::int64) colour->getARGB()) : juce::var());
    }

    void setLabelText (juce::Label& l, const juce::String& text, juce::Colour colour)
    {
        if (l.getText() != text)
            l.setText (text, juce::dontSendNotification);

        // findColour also reports a colour inherited from the look-and-feel, so a matching one is
        // not set on the label itself.
        if (l.findColour (juce::Label::textColourId) != colour)
            l.setColour (juce::Label::textColourId, colour);
    }

    void apply (juce::TextButton& b, const JamControlState::Button& s, bool withText, bool withIcon)
    {
        if (withText)
            setText (b, s.text);

        if (withIcon)
            setProperty (b, StyleProperty::loopIcon, s.icon);

        // An empty tooltip leaves the one already there, while a state without a glow or fill
        // colour does clear that property.
        if (s.tooltip.isNotEmpty())
            setTooltip (b, s.tooltip);

        setToggle (b, s.toggled);
        setEnabled (b, s.enabled);
        setProperty (b, StyleProperty::glow, s.glow);
        setColourProperty (b, StyleProperty::glowColour, s.glowColour);
        setColourProperty (b, StyleProperty::stateFill, s.stateFill);
    }
}
