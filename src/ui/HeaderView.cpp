#include "ui/HeaderView.h"
#include "app/UiSettings.h"
#include "controls/ShortcutManager.h"
#include "rig/RigSession.h"
#include "ui/ControlStyles.h"
#include "ui/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

HeaderView::HeaderView (juce::Component& popupParent)
{
    // Logo.
    logoLabel.setText (logoImage.isValid() ? juce::String() : juce::String ("TONMARR"), juce::dontSendNotification);
    logoLabel.setJustificationType (juce::Justification::centred);
    logoLabel.setFont (uiFont (22.0f, juce::Font::bold));
    logoLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    logoLabel.setInterceptsMouseClicks (true, false);
    addAndMakeVisible (logoLabel);

    // Header analyser.
    addChildComponent (spectrumView);
    spectrumView.setVisible (UiSettings::getHeaderAnalyzer());
    logoLabel.setVisible (! spectrumView.isVisible());

    // The audio device link, and the update link hidden until an update is known.
    for (auto& [link, off, on] : { std::tuple<juce::TextButton*, juce::Colour, juce::Colour> { &audioStatusButton, Palette::textSecondary, Palette::accent },
                                   std::tuple<juce::TextButton*, juce::Colour, juce::Colour> { &updateButton, Palette::accent, Palette::textPrimary } })
    {
        ControlStyles::headerButton (*link);
        link->setComponentID ("statusDeviceLink");
        link->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        ControlStyles::transparentPad (*link);
        link->setColour (juce::TextButton::textColourOffId, off);
        link->setColour (juce::TextButton::textColourOnId, on);
    }

    audioStatusButton.setTooltip ("Audio settings");
    addAndMakeVisible (audioStatusButton);
    addChildComponent (updateButton);

    // Tool buttons.
    const std::tuple<juce::TextButton*, const char*, const char*> tools[] = {
        { &metronomeButton, "toolMetronome", "Metronome" },
        { &tunerButton, "toolTuner", "Tuner" },
        { &recorderButton, "toolRecorder", "Recorder" },
    };
    for (auto& [button, id, tip] : tools)
    {
        ControlStyles::iconButton (*button, id);
        button->setClickingTogglesState (true);
        button->setTooltip (tip);
        addAndMakeVisible (*button);
    }

    const std::pair<juce::TextButton*, Tool> toolHooks[] = {
        { &metronomeButton, Tool::metronome }, { &tunerButton, Tool::tuner },
        { &recorderButton, Tool::recorder }, { &settingsButton, Tool::settings },
    };
    for (auto [button, tool] : toolHooks)
    {
        button->onClick = [this, tool = tool]
        {
            if (onToolClicked != nullptr)
                onToolClicked (tool);
        };
    }

    // Mode switch.
    ControlStyles::modeButton (playButton, "PLAY");
    ControlStyles::modeButton (practiceButton, "PRACTICE");
    ControlStyles::modeButton (jamButton, "JAM");
    const std::tuple<juce::TextButton*, const char*, int, const char*> modes[] = {
        { &playButton, "play", 127928, "Play: presets and signal chain" },
        { &practiceButton, "practice", 9835, "Practice songs, backing tracks, section loops and scenes" },
        { &jamButton, "jam", 128257, "Jam: looper, drums, and riff library" },
    };
    for (auto& [button, icon, glyph, tip] : modes)
    {
        button->getProperties().set (StyleProperty::modeIcon, icon);
        button->getProperties().set (StyleProperty::glyph, glyph);
        button->getProperties().set ("glyphFont", "Segoe UI Symbol");
        button->setTooltip (tip);
        addAndMakeVisible (*button);
    }

    int modeIndex = 0;
    for (auto* button : { &playButton, &practiceButton, &jamButton })
    {
        button->onClick = [this, m = modeIndex++]
        {
            if (onModeClicked != nullptr)
                onModeClicked (m);
        };
    }

    // Pin and settings.
    ControlStyles::iconButton (pinButton, "toolPin");
    pinButton.setClickingTogglesState (true);
    pinButton.setTooltip ("Always on top");
    addAndMakeVisible (pinButton);
    ControlStyles::iconButton (settingsButton, "toolSettings");
    settingsButton.setTooltip ("Settings");
    addAndMakeVisible (settingsButton);

    // INPUT caption.
    inputLabel.setText ("INPUT", juce::dontSendNotification);
    inputLabel.setJustificationType (juce::Justification::centred);
    inputLabel.setFont (headingFont (11.0f, juce::Font::bold));
    inputLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (inputLabel);

    // OUTPUT caption and mute LED: both are the player's own mute.
    for (auto& [button, text, id] : { std::tuple<juce::TextButton*, const char*, const char*> { &outputMuteLabel, "OUTPUT", "controlMuteLabel" },
                                      std::tuple<juce::TextButton*, const char*, const char*> { &outputMuteLed, "", "controlMuteLed" } })
    {
        ControlStyles::headerButton (*button);
        ControlStyles::caption (*button, text, id, true);
        button->setTooltip ("Mute output");
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        ControlStyles::transparentPad (*button);
        button->onClick = [this, b = button]
        {
            if (onOutputMuteClicked != nullptr)
                onOutputMuteClicked (b->getToggleState());
        };
        addAndMakeVisible (*button);
    }

    // Gain knobs, 0 dB in the middle of the travel.
    const std::tuple<juce::Slider*, juce::NormalisableRange<double>, const char*> knobs[] = {
        { &inputGainSlider, RigSession::inputGainRange(), "Input" },
        { &outputGainSlider, RigSession::outputGainRange(), "Output" },
    };
    for (auto& [knob, range, name] : knobs)
    {
        ControlStyles::gainKnob (*knob, popupParent);
        ControlStyles::gainRange (*knob, range);
        knob->setValue (0.0, juce::sendNotificationAsync);
        knob->setTextValueSuffix (" dB");
        knob->setNumDecimalPlacesToDisplay (1);
        knob->setName (name);
        addAndMakeVisible (*knob);
    }

    inputGainSlider.onValueChange = [this]
    {
        if (onInputGainChanged != nullptr)
            onInputGainChanged (inputGainSlider.getValue());
    };
    outputGainSlider.onValueChange = [this]
    {
        if (onOutputGainChanged != nullptr)
            onOutputGainChanged (outputGainSlider.getValue());
    };

    // Meters; the right ones show with a second channel.
    addAndMakeVisible (inputMeterLeft);
    addAndMakeVisible (outputMeterLeft);
    addChildComponent (inputMeterRight);
    addChildComponent (outputMeterRight);
}

std::vector<juce::Component*> HeaderView::getMouseWatchedControls()
{
    return { &logoLabel, &metronomeButton, &tunerButton, &recorderButton, &practiceButton, &jamButton, &settingsButton,
             &outputMuteLabel, &outputMuteLed };
}

//==============================================================================
void HeaderView::setOutputMuted (bool muted)
{
    for (auto* b : { &outputMuteLabel, &outputMuteLed })
    {
        b->setToggleState (muted, juce::dontSendNotification);
        b->setTooltip (ShortcutManager::withKeyHint ("Mute output", ShortcutManager::mute));
        b->repaint();
    }

    outputMuteLabel.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    outputMuteLabel.setColour (juce::TextButton::textColourOnId, Palette::textSecondary);
}

void HeaderView::setGains (double inputDb, double outputDb)
{
    inputGainSlider.setValue (inputDb, juce::dontSendNotification);
    outputGainSlider.setValue (outputDb, juce::dontSendNotification);
}

bool HeaderView::setMeterChannels (int inputs, int outputs)
{
    const auto stereoIn = inputs >= 2;
    const auto stereoOut = outputs >= 2;

    if (inputMeterRight.isVisible() == stereoIn && outputMeterRight.isVisible() == stereoOut)
        return false;

    inputMeterRight.setVisible (stereoIn);
    outputMeterRight.setVisible (stereoOut);
    resized();
    return true;
}

void HeaderView::setMode (int mode)
{
    juce::TextButton* buttons[] = { &playButton, &practiceButton, &jamButton };

    for (int i = 0; i < 3; ++i)
    {
        buttons[i]->setToggleState (i == mode, juce::dontSendNotification);
        buttons[i]->setColour (juce::TextButton::textColourOffId, i == mode ? Palette::accent : Palette::textSecondary);
        buttons[i]->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    repaint();
}

void HeaderView::setToolLit (Tool tool, bool lit)
{
    juce::TextButton* buttons[] = { &metronomeButton, &tunerButton, &recorderButton, &settingsButton };
    buttons[(int) tool]->setToggleState (lit, juce::dontSendNotification);
}

void HeaderView::setModeSwitchShown (bool shown)
{
    for (auto* b : { &playButton, &practiceButton, &jamButton })
        b->setVisible (shown);
}

void HeaderView::setPlayIcon (bool keysShown)
{
    playButton.getProperties().set (StyleProperty::modeIcon, keysShown ? "keys" : "play");
    playButton.repaint();
}

void HeaderView::setDeviceName (const juce::String& name)
{
    audioStatusButton.setButtonText (name);
}

void HeaderView::setUpdateAvailable (bool available)
{
    updateButton.setVisible (available);
}

//==============================================================================
void HeaderView::resized()
{
    // The logo and the mode switch on top, the level controls below.
    auto h = getLocalBounds().reduced (12, 10);
    auto top = h.removeFromTop (44);
    auto modes = top.removeFromRight (3 * 76);

    for (auto* b : { &playButton, &practiceButton, &jamButton })
        b->setBounds (modes.removeFromLeft (76).reduced (2, 0));

    logoLabel.setBounds (top.removeFromLeft (160));
    spectrumView.setBounds (logoLabel.getBounds());
    settingsButton.setBounds (top.removeFromRight (32).withSizeKeepingCentre (32, 32));
    top.removeFromRight (4);
    pinButton.setBounds (top.removeFromRight (32).withSizeKeepingCentre (32, 32));
    audioStatusButton.setBounds (top.reduced (6, 10));
    updateButton.setBounds (audioStatusButton.getBounds());

    h.removeFromTop (6);
    auto row = h;
    auto input = row.removeFromLeft (140);
    inputLabel.setBounds (input.removeFromTop (16));
    inputGainSlider.setBounds (input.removeFromLeft (40));
    input.removeFromLeft (8);
    inputMeterLeft.setBounds (input.removeFromLeft (8).reduced (0, 4));
    input.removeFromLeft (2);
    inputMeterRight.setBounds (inputMeterRight.isVisible() ? input.removeFromLeft (8).reduced (0, 4) : juce::Rectangle<int>());

    auto output = row.removeFromLeft (160);
    auto caption = output.removeFromTop (16);
    outputMuteLed.setBounds (caption.removeFromLeft (16));
    outputMuteLabel.setBounds (caption.removeFromLeft (70));
    outputGainSlider.setBounds (output.removeFromLeft (40));
    output.removeFromLeft (8);
    outputMeterLeft.setBounds (output.removeFromLeft (8).reduced (0, 4));
    output.removeFromLeft (2);
    outputMeterRight.setBounds (outputMeterRight.isVisible() ? output.removeFromLeft (8).reduced (0, 4) : juce::Rectangle<int>());

    auto toolsRow = row.removeFromRight (3 * 40).withSizeKeepingCentre (3 * 40, 36);

    for (auto* b : { &metronomeButton, &tunerButton, &recorderButton })
        b->setBounds (toolsRow.removeFromLeft (40).reduced (2, 0));
}

void HeaderView::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());
}
