/*
 * Builds, lays out and paints the header: a logo or analyser, tool and mode buttons, status links,
 * gain knobs and level meters. User actions go out through optional callbacks, each checked for
 * being set. The owner brings state back in through the setters, which change the controls without
 * notifying, so state does not echo back as a user action. resized() derives the bounds from the
 * header's size, the link texts and which parts are shown, so a setter that changes one of these
 * lays out again. Presses on the background or the logo start a drag or open a menu.
 */
#include "ui/HeaderView.h"
#include "app/UiSettings.h"
#include "controls/KeyHints.h"
#include "controls/ShortcutManager.h"
#include "ui/main/RigSession.h"
#include "ui/ControlStyles.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

HeaderView::HeaderView (juce::Component& popupParent, AnalyserTap& tap)
    : spectrumView (tap)
{
    // Logo: the artwork, painted by the header, or its name when the artwork is missing.
    logoImage = getLogoImage();
    // With artwork the label is empty but still needed: it takes the presses and marks the area
    // that paint() fills with the logo.
    logoLabel.setText (logoImage.isValid() ? juce::String() : juce::String ("TONMARR"), juce::dontSendNotification);
    logoLabel.setJustificationType (juce::Justification::centred);
    logoLabel.setFont (uiFont (22.0f, juce::Font::bold));
    logoLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    logoLabel.setInterceptsMouseClicks (true, false);
    // Presses on the label do not reach the header by themselves. As its listener the header gets
    // them in mouseDown(), where eventComponent tells the two apart.
    logoLabel.addMouseListener (this, false);
    addAndMakeVisible (logoLabel);

    // Header analyser.
    addChildComponent (spectrumView);
    // Takes the choice from UiSettings and shows either the analyser, added hidden above, or the
    // logo label.
    setShowSpectrum (UiSettings::getHeaderAnalyzer());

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

    audioStatusButton.onClick = [this]
    {
        if (onStatusBannerClicked != nullptr)
            onStatusBannerClicked();
    };
    // Added hidden, like the update link below: showStatusBanner() and setUpdateAvailable() decide
    // when the two appear.
    addChildComponent (audioStatusButton);
    updateButton.onClick = [this]
    {
        if (onUpdateClicked != nullptr)
            onUpdateClicked();
    };
    addChildComponent (updateButton);

    // Tool buttons, each reporting its tool's index.
    const std::tuple<juce::TextButton*, const char*, int, int> tools[] = {
        { &metronomeButton, "toolMetronome", 1, ShortcutManager::toggleMetronome },
        { &tunerButton, "toolTuner", 0, ShortcutManager::toggleTuner },
        { &recorderButton, "toolRecorder", 2, ShortcutManager::toggleRecorder },
    };
    for (auto& [button, id, toolIndex, action] : tools)
    {
        ControlStyles::iconButton (*button, id);
        KeyHints::tag (*button, action);
        // The button flips its own state before onClick runs, so the callback receives the new
        // state.
        button->setClickingTogglesState (true);
        // The init captures copy the pointer and the index: C++17 does not let a lambda capture a
        // structured binding by name, and the table behind it is gone once the constructor ends.
        button->onClick = [this, b = button, tool = toolIndex]
        {
            if (onToolClicked != nullptr)
                onToolClicked (tool, b->getToggleState());
        };
        addAndMakeVisible (*button);
    }

    // Mode switch.
    ControlStyles::modeButton (playButton, "PLAY");
    ControlStyles::modeButton (practiceButton, "PRACTICE");
    ControlStyles::modeButton (jamButton, "JAM");
    const std::tuple<juce::TextButton*, const char*, int, int> modes[] = {
        { &playButton, "play", 127928, ShortcutManager::showPlay },
        { &practiceButton, "practice", 9835, ShortcutManager::togglePractice },
        { &jamButton, "jam", 128257, ShortcutManager::toggleJam },
    };
    int modeIndex = 0;
    for (auto& [button, icon, glyph, action] : modes)
    {
        KeyHints::tag (*button, action);
        // The counter is read and raised once, when the handler is created, not on each click.
        // Play, practice and jam so keep 0, 1 and 2, the indices setMode() uses.
        button->onClick = [this, index = modeIndex++]
        {
            if (onModeClicked != nullptr)
                onModeClicked (index);
        };
        button->getProperties().set (StyleProperty::modeIcon, icon);
        button->getProperties().set (StyleProperty::glyph, glyph);
        button->getProperties().set ("glyphFont", "Segoe UI Symbol");
        addAndMakeVisible (*button);
    }

    // Pin and settings.
    ControlStyles::iconButton (pinButton, "toolPin");
    pinButton.setClickingTogglesState (true);
    pinButton.setTooltip ("Always on top");
    pinButton.onClick = [this]
    {
        if (onPinClicked != nullptr)
            onPinClicked (pinButton.getToggleState());
    };
    addAndMakeVisible (pinButton);
    ControlStyles::iconButton (settingsButton, "toolSettings");
    KeyHints::tag (settingsButton, ShortcutManager::openSettings);
    settingsButton.onClick = [this]
    {
        if (onSettingsClicked != nullptr)
            onSettingsClicked();
    };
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
        KeyHints::tag (*button, ShortcutManager::mute, button == &outputMuteLed);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        ControlStyles::transparentPad (*button);
        // Both buttons report through the same callback with their own toggle state, which is why
        // setOutputMuted() has to keep the two equal.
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
        // The range has to be set before the value, since a slider limits a value to its range.
        ControlStyles::gainRange (*knob, range);
        // The notification is asynchronous, so if one is sent it arrives from the message loop,
        // after the onValueChange handlers below are in place.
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

    refreshKeyTooltips();
}

// Runs at the end of the constructor and can run again at any time, for example after a shortcut
// has changed, since it only replaces tooltip texts.
void HeaderView::refreshKeyTooltips()
{
    using SM = ShortcutManager;
    playButton.setTooltip ("Play: presets and signal chain");
    practiceButton.setTooltip (SM::withKeyHint ("Practice songs, backing tracks, section loops and scenes", SM::togglePractice));
    jamButton.setTooltip (SM::withKeyHint ("Jam: looper, drums, and riff library", SM::toggleJam));
    settingsButton.setTooltip (SM::withKeyHint ("Settings", SM::openSettings));

    for (auto* b : { &outputMuteLabel, &outputMuteLed })
        b->setTooltip (SM::withKeyHint ("Mute output", SM::mute));

    const std::pair<juce::TextButton*, std::pair<const char*, int>> tools[] = {
        { &tunerButton, { "Tuner", SM::toggleTuner } },
        { &metronomeButton, { "Metronome", SM::toggleMetronome } },
        { &recorderButton, { "Recorder", SM::toggleRecorder } },
    };

    for (auto& [button, tip] : tools)
        button->setTooltip (SM::withKeyHint (tip.first, tip.second));
}

std::vector<juce::Component*> HeaderView::getMouseWatchedControls()
{
    // These point at members of the header, so the list must not be used after the header is gone.
    return { &logoLabel, &metronomeButton, &tunerButton, &recorderButton, &playButton, &practiceButton, &jamButton,
             &settingsButton, &outputMuteLabel, &outputMuteLed };
}

//==============================================================================
void HeaderView::setOutputMuted (bool muted)
{
    for (auto* b : { &outputMuteLabel, &outputMuteLed })
    {
        b->setToggleState (muted, juce::dontSendNotification);
        b->repaint();
    }

    outputMuteLabel.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    outputMuteLabel.setColour (juce::TextButton::textColourOnId, Palette::textSecondary);
}

void HeaderView::setGains (double inputDb, double outputDb)
{
    // Without a notification the knobs do not report these values back through onInputGainChanged
    // and onOutputGainChanged.
    inputGainSlider.setValue (inputDb, juce::dontSendNotification);
    outputGainSlider.setValue (outputDb, juce::dontSendNotification);
}

bool HeaderView::setMeterChannels (int inputs, int outputs)
{
    const auto stereoIn = inputs >= 2;
    const auto stereoOut = outputs >= 2;

    // The result tells whether the layout changed, which happens only when a right meter appears
    // or goes. Going from two inputs to four therefore returns false, while going from two to one
    // hides the right input meter and returns true.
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
        // A mode outside 0 to 2 matches no button and leaves all three off.
        buttons[i]->setToggleState (i == mode, juce::dontSendNotification);
        buttons[i]->setColour (juce::TextButton::textColourOffId, i == mode ? Palette::accent : Palette::textSecondary);
        buttons[i]->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    // The separators in paintModeSwitch() depend on the toggle states of neighbouring buttons and
    // are painted by the header, so repainting the buttons alone could leave an old separator
    // behind.
    repaint();
}

void HeaderView::setToolState (int tool, bool shown, bool glow)
{
    // The order is that of the tool indices given in the constructor: 0 tuner, 1 metronome, 2
    // recorder. An index outside it is ignored.
    juce::TextButton* buttons[] = { &tunerButton, &metronomeButton, &recorderButton };

    if (! juce::isPositiveAndBelow (tool, (int) std::size (buttons)))
        return;

    auto& b = *buttons[tool];
    b.setToggleState (shown, juce::dontSendNotification);
    b.getProperties().set (StyleProperty::glow, glow);
    b.setColour (juce::TextButton::textColourOnId, Palette::textPrimary);
    b.repaint();
}

void HeaderView::setPinned (bool pinned)
{
    pinButton.setToggleState (pinned, juce::dontSendNotification);
    pinButton.getProperties().set (StyleProperty::glow, pinned);
    pinButton.repaint();
}

void HeaderView::setModeSwitchShown (bool shown)
{
    if (modeSwitchShown == shown)
        return;

    modeSwitchShown = shown;

    for (auto* b : { &playButton, &practiceButton, &jamButton })
        b->setVisible (shown);

    // resized() either gives the three buttons their row or empties their bounds, and the columns
    // above take up the changed space.
    resized();
    repaint();
}

void HeaderView::setPlayIcon (bool keysShown)
{
    playButton.getProperties().set (StyleProperty::modeIcon, keysShown ? "keys" : "play");
    playButton.repaint();
}

void HeaderView::showStatusBanner (const StatusBanner::State& state)
{
    audioStatusButton.setVisible (state.visible);
    audioStatusButton.setColour (juce::TextButton::textColourOffId, Palette::yellow);
    audioStatusButton.setTooltip (state.tooltip);

    // Its width follows the text.
    if (audioStatusButton.getButtonText() != state.title)
    {
        audioStatusButton.setButtonText (state.title);
        resized();
    }
}

void HeaderView::setUpdateAvailable (const juce::String& version)
{
    const auto available = version.isNotEmpty();
    updateButton.setButtonText (available ? "UPDATE " + version : juce::String());
    updateButton.setTooltip (available ? "Tonmarr " + version + " is available. Click for details." : juce::String());
    updateButton.setVisible (available);

    // Before the header has a size there is nothing to lay out; the first resize then takes the
    // button's text and visibility into account.
    if (getWidth() > 0)
        resized();
}

//==============================================================================
void HeaderView::setMeterLevels (float inputLeft, float inputRight, float outputLeft, float outputRight)
{
    inputMeterLeft.setLevel (inputLeft);
    inputMeterRight.setLevel (inputRight);
    outputMeterLeft.setLevel (outputLeft);
    outputMeterRight.setLevel (outputRight);
}

void HeaderView::setShowSpectrum (bool show)
{
    // The analyser covers the logo; both stay built.
    spectrumView.setVisible (show);
    logoLabel.setVisible (! show);
    logoLabel.setTitle (show ? "Spectrum analyzer (right-click for the logo)"
                             : "Tonmarr (right-click for the spectrum analyzer)");
    // The analyser starts 20 px above the logo, so the union of both areas is repainted to leave
    // nothing of the hidden one.
    repaint (logoLabel.getBounds().getUnion (spectrumView.getBounds()));
}

//==============================================================================
void HeaderView::resized()
{
    // The header's local origin is the main view's (16, 6): the column's
    // x and the first row's y, so the layout below counts from there.
    const auto width = getWidth(), height = getHeight();
    const auto innerWidth = juce::jmax (0, width - 32);

    // The mode switch row ends 10 px above the header's bottom.
    const auto rowHeight = juce::jmin (juce::jmax (0, height - 10), 64);
    // The row is 64 px high, or less in a very low header. At a height of 250 it starts at 240 -
    // 64 = 176.
    const auto rowY = juce::jmax (0, height - 10) - rowHeight;

    if (modeSwitchShown)
    {
        modeSwitchArea = { 10, rowY, juce::jmax (0, width - 20), rowHeight };
        const auto b = juce::jmax (0, modeSwitchArea.getWidth() - 8);
        // The pixels lost in the integer division go to the last button: at a header width of 500,
        // b is 472 and the widths are 157, 157 and 158.
        const auto third = b / 3;
        const auto x = modeSwitchArea.getX() + 4, y = rowY + 4, h = juce::jmax (0, rowHeight - 8);
        playButton.setBounds (x, y, third, h);
        practiceButton.setBounds (x + third, y, juce::jmin (b - third, third), h);
        jamButton.setBounds (x + third + juce::jmin (b - third, third), y, juce::jmax (0, b - 2 * third), h);
    }
    else
    {
        modeSwitchArea = {};

        for (auto* b : { &playButton, &practiceButton, &jamButton })
            b->setBounds ({});
    }

    // The columns above the mode switch; in the mini view the same places.
    auto top = 16;
    auto upper = juce::jmax (0, height - 32);

    if (modeSwitchShown)
    {
        // With rowY = 176 the columns get 176 + 6 - 12 - 22 = 148 px of height, and the top comes
        // out at 22 - 6 = 16.
        upper = juce::jmax (0, rowY + 6 - 12 - 22);
        top = juce::jmin (rowY + 6 - 12, 22) - 6;
    }

    // The side columns take up to 126 px each, the input side first. At a width of 500 the middle
    // column keeps 468 - 252 - 16 = 200 px.
    const auto left = juce::jmin (innerWidth, 126);
    const auto right = juce::jmin (innerWidth - left, 126);
    const auto rightX = width - 16 - right;
    const auto middleX = 16 + left + juce::jmin (innerWidth - left - right, 8);
    const auto middleWidth = juce::jmax (0, innerWidth - left - right - 16);
    // Centres the 97 px block of knob (77) and caption (20) in the space below the first 20 px.
    // With the numbers above this is 16 + 20 + (148 - 20 - 97) / 2 = 51, the division dropping the
    // half.
    const auto knobY = top + juce::jmin (upper, 20) + (upper - juce::jmin (upper, 20) - 97) / 2;

    // Input: the meters at the left edge, the knob centred in the rest.
    const auto stereoIn = inputMeterRight.isVisible();
    // Two 14 px meters with a 3 px gap take 31 px, which is why the right one starts at 16 + 17 =
    // 33.
    const auto inMeters = juce::jmin (left, stereoIn ? 31 : 14);
    inputMeterLeft.setBounds (16, knobY + 4, 14, 69);
    inputMeterRight.setBounds (stereoIn ? juce::Rectangle<int> (33, knobY + 4, 14, 69) : juce::Rectangle<int>());
    // A mono input puts the knob at 16 + 14 + 8 + (126 - 14 - 8 - 77) / 2 = 51 and a stereo one at
    // 60, so the knob moves when the second meter appears.
    const auto inputX = 16 + inMeters + 8 + (left - inMeters - 8 - 77) / 2;
    inputGainSlider.setBounds (inputX, knobY, 77, 77);
    inputLabel.setBounds (inputX, knobY + 77, 77, 20);

    // Output: the meters at the right edge, the knob centred before them.
    const auto stereoOut = outputMeterRight.isVisible();
    const auto outMeters = juce::jmin (right, stereoOut ? 31 : 14);
    // Counted back from the right end of the column: at a width of 500 a mono meter starts at 358
    // + 126 - 14 = 470 and ends 16 px before the header's edge.
    const auto metersX = rightX + right - outMeters;
    outputMeterLeft.setBounds (metersX, knobY + 4, stereoOut ? 14 : outMeters, 69);
    outputMeterRight.setBounds (stereoOut ? juce::Rectangle<int> (metersX + 17, knobY + 4, 14, 69) : juce::Rectangle<int>());
    const auto outputX = rightX + (right - outMeters - 8 - 77) / 2;
    outputGainSlider.setBounds (outputX, knobY, 77, 77);
    outputMuteLabel.setBounds (outputX, knobY + 77, 77, 20);
    outputMuteLed.setBounds (metersX, knobY + 77, outMeters, 20);

    // The logo in the middle column; the analyser covers it and 20 px above.
    const auto logoY = juce::jmax (top + juce::jmin (upper, 8), knobY - 1);
    logoLabel.setBounds (middleX, logoY, middleWidth, 56);
    spectrumView.setBounds (middleX, logoY - 20, middleWidth, 76);

    // The tool buttons: a 138 px group of three 46 px cells under the logo.
    auto cell = middleX + (middleWidth - 138) / 2;

    for (auto* b : { &tunerButton, &metronomeButton, &recorderButton })
    {
        // The 7 px inset centres a 32 px button in its 46 px cell, 10 px below the logo's bottom
        // edge.
        b->setBounds (cell + 7, logoY + 66, 32, 32);
        cell += 46;
    }

    // The top row: the device link on the left, settings and pin on the right.
    const auto linkFont = uiFont (12.0f, juce::Font::bold);
    const auto buttonHeight = juce::jmin (juce::jmax (0, height - 16), 26);
    const auto textWidth = juce::roundToInt (linkFont.getStringWidthFloat (audioStatusButton.getButtonText())) + 12;
    // A long title is cut rather than let into the right half: at a width of 500 the link gets at
    // most 480 / 2 = 240 px and ends by x = 250.
    const auto statusWidth = textWidth < 8 ? 8 : juce::jmin (textWidth, juce::jmax (8, juce::jmax (0, width - 20) / 2));
    audioStatusButton.setBounds (10, 8, statusWidth, buttonHeight);

    settingsButton.setBounds (width - 8 - 26, 8, 26, buttonHeight);
    pinButton.setBounds (settingsButton.getX() - 4 - 26, 8, 26, buttonHeight);

    if (updateButton.isVisible())
    {
        const auto right = pinButton.getX() - 10;
        // The update link starts no further left than 80 px right of the centre and gives up width
        // instead. At a width of 500 it has the space from 330 to 426, at most 96 px.
        const auto leftLimit = width / 2 + 80;
        const auto wanted = juce::roundToInt (linkFont.getStringWidthFloat (updateButton.getButtonText())) + 12;
        const auto w = juce::jmax (0, juce::jmin (wanted, right - leftLimit));
        updateButton.setBounds (right - w, 8, w, buttonHeight);
    }
    else
    {
        updateButton.setBounds ({});
    }
}

void HeaderView::mouseDown (const juce::MouseEvent& e)
{
    // Only presses on the header itself or on the logo; the analyser takes
    // no clicks, so a press on it arrives here.
    if (e.eventComponent != this && e.eventComponent != &logoLabel)
        return;

    // With the analyser shown the event names the header itself, so only the position tells that
    // the press hit the logo's place.
    const auto onLogo = e.eventComponent == &logoLabel
                     || (spectrumView.isVisible() && spectrumView.getBounds().contains (e.getEventRelativeTo (this).getPosition()));

    if (e.mods.isPopupMenu())
    {
        if (onLogo && onLogoMenu != nullptr)
            onLogoMenu();

        // A menu press ends here, so it cannot start a drag.
        return;
    }

    if (e.mods.isLeftButtonDown() && onDragStarted != nullptr)
    {
        // Set only when a listener was told of the start, so mouseDrag() and mouseUp() report
        // nothing for a press that began no drag. Screen coordinates stay usable even when the
        // listener moves the window under the mouse.
        dragging = true;
        onDragStarted (e.getScreenPosition());
    }
}

void HeaderView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging && onDragged != nullptr)
        onDragged (e.getScreenPosition());
}

void HeaderView::mouseUp (const juce::MouseEvent&)
{
    // The flag is cleared first, whether or not onDragEnded is set, so a drag is reported as ended
    // only once.
    if (std::exchange (dragging, false) && onDragEnded != nullptr)
        onDragEnded();
}

void HeaderView::paint (juce::Graphics& g)
{
    ControlStyles::paintPanel (g, getLocalBounds());

    if (playButton.isShowing() && modeSwitchShown)
        paintModeSwitch (g);

    if (logoImage.isValid() && ! spectrumView.isVisible())
        drawLogo (g, logoLabel.getBounds().toFloat(), 1);
}

void HeaderView::paintModeSwitch (juce::Graphics& g)
{
    const auto row = modeSwitchArea.toFloat();
    g.setColour (Palette::darkest);
    g.fillRoundedRectangle (row, 12.0f);

    // A separator between two neighbours that are both off.
    g.setColour (Palette::outline);

    for (auto [leftButton, rightButton] : { std::pair<juce::Button*, juce::Button*> { &playButton, &practiceButton },
                                            std::pair<juce::Button*, juce::Button*> { &practiceButton, &jamButton } })
        if (! leftButton->getToggleState() && ! rightButton->getToggleState())
            g.fillRect (juce::Rectangle<float> ((float) leftButton->getRight() - 0.5f - 0.5f, row.getY() + 16.0f,
                                                1.0f, juce::jmax (0.0f, row.getHeight() - 32.0f)));

    // Drawn last, in the outline colour set above, so the fill does not cover it. Pulling it in by
    // half a pixel keeps the 1 px line inside the row.
    g.drawRoundedRectangle (row.reduced (0.5f), 12.0f, 1.0f);
}

juce::Component& HeaderView::getModeButton (int button) noexcept
{
    // An index other than 1 or 2 gives the play button, so there is no index without a result.
    if (button == 1)
        return practiceButton;

    return button == 2 ? jamButton : playButton;
}
