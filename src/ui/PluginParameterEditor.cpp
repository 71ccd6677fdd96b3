/*
 * Builds a working editor from a processor's parameter list using plain JUCE controls. Each listed
 * parameter gets a Row, and the rows are stacked in rowHolder, which the viewport scrolls. Edits
 * travel from the control to the parameter with the host notified; in the other direction a timer
 * makes the rows read their parameters again, without notification, so that a refresh is not taken
 * for an edit. A slider drag is one gesture from start to end, while a change outside a drag gets
 * a gesture of its own.
 */
#include "ui/PluginParameterEditor.h"
#include "look/Palette.h"

namespace
{
    constexpr int rowHeight = 34;
    constexpr int editorWidth = 460;
    constexpr int maxVisibleRows = 16;

    // A discrete parameter with two steps counts as a switch even if it does not declare itself
    // boolean.
    bool isSwitch (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.isBoolean() || (parameter.isDiscrete() && parameter.getNumSteps() == 2);
    }
}

//==============================================================================
class PluginParameterEditor::Row : public juce::Component
{
public:
    explicit Row (juce::AudioProcessorParameter& p) : parameter (p)
    {
        name.setText (parameter.getName (64), juce::dontSendNotification);
        name.setColour (juce::Label::textColourId, Palette::textPrimary);
        name.setMinimumHorizontalScale (0.7f);
        addAndMakeVisible (name);

        // Exactly one of toggle and slider is created. The other stays null, and the remaining
        // methods tell the two kinds of row apart by that.
        if (isSwitch (parameter))
        {
            toggle = std::make_unique<juce::ToggleButton>();
            toggle->onClick = [this]
            {
                send (toggle->getToggleState() ? 1.0f : 0.0f);
                refreshText();
            };
            addAndMakeVisible (*toggle);
            addAndMakeVisible (valueText);
        }
        else
        {
            slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
            const auto steps = parameter.getNumSteps();
            // The interval applies to the normalised value: 5 steps give 1 / 4, so the stops are
            // 0, 0.25, 0.5, 0.75 and 1. JUCE's default step count means that no particular number
            // was given, so it leaves the slider continuous (interval 0). Requiring more than one
            // step also avoids a division by zero.
            const bool stepped = parameter.isDiscrete() && steps > 1
                                 && steps != juce::AudioProcessor::getDefaultNumParameterSteps();
            slider->setRange (0.0, 1.0, stepped ? 1.0 / (steps - 1) : 0.0);
            slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 110, 22);
            slider->textFromValueFunction = [this] (double v) { return describe ((float) v); };
            slider->valueFromTextFunction = [this] (const juce::String& text) { return (double) parameter.getValueForText (text); };
            slider->setDoubleClickReturnValue (true, parameter.getDefaultValue());
            // While dragging is set, value changes go out inside this one open gesture and
            // refresh() leaves the slider alone.
            slider->onDragStart = [this] { parameter.beginChangeGesture(); dragging = true; };
            slider->onDragEnd = [this] { parameter.endChangeGesture(); dragging = false; };
            slider->onValueChange = [this]
            {
                if (dragging)
                    parameter.setValueNotifyingHost ((float) slider->getValue());
                else
                    send ((float) slider->getValue());
            };
            addAndMakeVisible (*slider);
        }

        valueText.setColour (juce::Label::textColourId, Palette::textSecondary);
        refresh();
    }

    // Shows the plug-in's current value, unless the player is dragging.
    void refresh()
    {
        const auto value = parameter.getValue();

        if (slider != nullptr && ! dragging && ! slider->isMouseButtonDown())
            slider->setValue (value, juce::dontSendNotification);

        // A normalised value of 0.5 or more reads as on, whereas a click sends exactly 0 or 1.
        if (toggle != nullptr)
            toggle->setToggleState (value >= 0.5f, juce::dontSendNotification);

        refreshText();
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (8, 4);
        // A row 460 wide has 444 inside its margins: 177 for the name and 267 for the control.
        name.setBounds (area.removeFromLeft (area.getWidth() * 2 / 5));

        if (slider != nullptr)
        {
            slider->setBounds (area);
        }
        else
        {
            toggle->setBounds (area.removeFromLeft (40));
            valueText.setBounds (area);
        }
    }

private:
    juce::String describe (float value) const
    {
        const auto text = parameter.getText (value, 64);
        const auto unit = parameter.getLabel();
        // The unit is added only if the plug-in's text lacks it: "3.0" with the unit "dB" becomes
        // "3.0 dB", and "3.0 dB" stays unchanged.
        return unit.isNotEmpty() && ! text.endsWith (unit) ? text + " " + unit : text;
    }

    void refreshText()
    {
        // A slider shows its text in its own box, so only switch rows use valueText.
        if (toggle != nullptr)
            valueText.setText (describe (parameter.getValue()), juce::dontSendNotification);
    }

    void send (float value)
    {
        // A value the parameter already holds is not sent, which spares the host a gesture without
        // a change.
        if (std::abs (parameter.getValue() - value) < 1.0e-7f)
            return;

        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
    }

    juce::AudioProcessorParameter& parameter;
    juce::Label name, valueText;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<juce::ToggleButton> toggle;
    bool dragging = false;
};

//==============================================================================
PluginParameterEditor::PluginParameterEditor (juce::AudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    for (auto* parameter : getListedParameters (p))
        rowHolder.addAndMakeVisible (rows.add (std::make_unique<Row> (*parameter)));

    // The false keeps the viewport from deleting rowHolder, which is a member of this editor.
    viewport.setViewedComponent (&rowHolder, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    emptyLabel.setText ("This plugin has no controls to show.", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addChildComponent (emptyLabel);
    emptyLabel.setVisible (rows.isEmpty());

    // The height follows the row count between 2 and 16: 5 rows give 5 * 34 + 8 = 178 pixels, and
    // 40 rows stop at 16 * 34 + 8 = 552 and scroll. setSize() runs resized(), so the rows have to
    // exist by now.
    const auto visible = juce::jlimit (2, maxVisibleRows, rows.size());
    setSize (editorWidth, visible * rowHeight + 8);
    startTimerHz (10);
}

PluginParameterEditor::~PluginParameterEditor()
{
    // No refresh may run once the rows start to be destroyed.
    stopTimer();
}

juce::Array<juce::AudioProcessorParameter*> PluginParameterEditor::getListedParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::AudioProcessorParameter*> listed;
    // This is null for a processor without a bypass parameter, and then no parameter is left out
    // on its account.
    const auto* bypass = processor.getBypassParameter();

    for (auto* parameter : processor.getParameters())
        if (parameter != bypass && parameter->isAutomatable())
            listed.add (parameter);

    return listed;
}

void PluginParameterEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void PluginParameterEditor::resized()
{
    const auto area = getLocalBounds().reduced (0, 4);
    viewport.setBounds (area);
    emptyLabel.setBounds (area);

    // Width is given up for the scroll bar only when the rows overflow: in a view 544 high, 16
    // rows fit exactly and 17 need 578.
    const auto width = area.getWidth() - (rows.size() * rowHeight > area.getHeight() ? viewport.getScrollBarThickness() : 0);
    rowHolder.setSize (width, rows.size() * rowHeight);

    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * rowHeight, width, rowHeight);
}

void PluginParameterEditor::timerCallback()
{
    for (auto* row : rows)
        row->refresh();
}
