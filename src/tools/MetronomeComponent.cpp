/*
 * Builds the metronome panel and keeps it in step with the Transport and Metronome it is given,
 * whose values can also change from elsewhere. A user's edit goes straight to one of those two,
 * then the display is refreshed and changed() tells the owner through an optional callback. In the
 * other direction, a 12 Hz timer compares the controls with the current values and updates those
 * that differ, without sending notifications, so a refresh never comes back as an edit. The beat
 * lamps are a nested component with a timer of their own, which speeds up while there is something
 * to animate. Layout has one row, plus a second one when expanded.
 */
#include "tools/MetronomeComponent.h"
#include "app/TimerRate.h"
#include "tools/ToolPanelLook.h"
#include "audio/Transport.h"
#include "controls/ShortcutManager.h"
#include "sources/Metronome.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"
#include <cmath>

namespace
{
    // Halves go to the even number.
    int roundedTempo (double bpm)   { return (int) std::nearbyint (bpm); }
}

using ToolPanelLook::centredIn;
using ToolPanelLook::inNativeInteraction;

//==============================================================================
MetronomeComponent::MetronomeComponent (Transport& t, Metronome& m)
    : transport (t), metronome (m), lamps (t, m)
{
    ToolPanelLook::header (title, "METRONOME", expandButton);
    // The button's toggle state is the request, and setExpanded() ignores it when it matches the
    // current state.
    expandButton.onClick = [this] { setExpanded (expandButton.getToggleState()); };

    beatNumber.setFont (headingFont (22.0f, juce::Font::bold));
    beatNumber.setJustificationType (juce::Justification::centred);
    beatNumber.setInterceptsMouseClicks (false, false);

    slower.setComponentID ("controlDecrease");
    faster.setComponentID ("controlIncrease");
    tapButton.setComponentID ("metronomeTap");
    for (auto* b : { &slower, &faster, &tapButton, &soundButton, &swingButton })
        ToolPanelLook::textButton (*b);

    slower.onClick = [this] { stepTempo (-1); };
    faster.onClick = [this] { stepTempo (1); };
    tapButton.setTooltip (ShortcutManager::withKeyHint ("Tap tempo", ShortcutManager::tapTempo));
    tapButton.onClick = [this] { tapTempo(); };

    bpmField.setFont (headingFont (22.0f, juce::Font::bold));
    bpmField.setJustificationType (juce::Justification::centred);
    // The last argument keeps what was typed when the field loses focus, so clicking elsewhere
    // commits the text through typedTempo() instead of dropping it.
    bpmField.setEditable (true, true, false);
    bpmField.setTooltip ("Tempo (BPM)");
    bpmField.setColour (juce::Label::textColourId, Palette::textPrimary);
    bpmField.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    bpmField.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    bpmField.setColour (juce::Label::textWhenEditingColourId, Palette::textPrimary);
    bpmField.setColour (juce::Label::backgroundWhenEditingColourId, Palette::panel);
    bpmField.setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);
    bpmField.setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f));
    bpmField.onTextChange = [this] { typedTempo(); };

    // An item's id packs the meter as numerator * 100 + denominator, so 7/4 is 704 and 6/8 is 608.
    // timeSignatureChosen() unpacks it and syncControls() builds the same number from the
    // transport.
    for (int n = 1; n <= 12; ++n)
        timeBox.addItem (juce::String (n) + "/4", n * 100 + 4);
    timeBox.addItem ("6/8", 608);
    timeBox.getProperties().set (StyleProperty::nameDropdown, true);
    timeBox.getProperties().set (StyleProperty::centred, true);
    timeBox.setJustificationType (juce::Justification::centred);
    timeBox.setTooltip ("Time signature");
    timeBox.setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    timeBox.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    timeBox.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    timeBox.setColour (juce::ComboBox::arrowColourId, Palette::textSecondary);
    shownTimeSignature = transport.getNumerator() * 100 + transport.getDenominator();
    timeBox.setSelectedId (timeBox.indexOfItemId (shownTimeSignature) >= 0 ? shownTimeSignature : 404,
                           juce::dontSendNotification);
    timeBox.onChange = [this] { timeSignatureChosen(); };

    for (auto p : { StyleProperty::dropdown, StyleProperty::nameDropdown, StyleProperty::centred })
        soundButton.getProperties().set (p, true);
    soundButton.setTooltip ("Click sound");
    soundButton.onClick = [this] { showSoundMenu(); };

    ControlStyles::gainKnob (levelKnob, *this);
    levelKnob.setRange (-40.0, 6.0, 0.5);
    // Puts -12 dB at the middle of the knob's travel; a linear scale from -40 to 6 would have -17
    // there.
    levelKnob.setSkewFactorFromMidPoint (-12.0);
    // An Alt-click resets the knob as well as a double-click.
    levelKnob.setDoubleClickReturnValue (true, -12.0, juce::ModifierKeys::altModifier);
    levelKnob.getProperties().set (StyleProperty::rotaryFillFromStart, true);
    levelKnob.setTooltip ("Click level");
    levelKnob.setValue (metronome.getLevelDb(), juce::dontSendNotification);
    levelKnob.onValueChange = [this] { metronome.setLevelDb ((float) levelKnob.getValue()); changed(); };

    ControlStyles::gainKnob (panKnob, *this);
    panKnob.setRange (-1.0, 1.0, 0.01);
    panKnob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    panKnob.setTooltip ("Click pan (L/R)");
    panKnob.setValue (metronome.getPan(), juce::dontSendNotification);
    panKnob.onValueChange = [this] { metronome.setPan ((float) panKnob.getValue()); changed(); };

    levelCaption.setFont (headingFont (9.5f, juce::Font::bold));
    levelCaption.setJustificationType (juce::Justification::centred);
    levelCaption.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A label has no click callback, so its mouse events are routed to this component's
    // mouseDown(), which toggles the mute.
    levelCaption.addMouseListener (this, false);

    playButton.setComponentID ("metronomePlay");
    playButton.setClickingTogglesState (true);
    playButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    // The button has already flipped its toggle state when onClick runs, so the state read here is
    // the one the user wants. The number and lamps are refreshed at once rather than on the next
    // tick.
    playButton.onClick = [this] {
        const bool on = playButton.getToggleState();
        metronome.setPlaying (on, on);
        updatePlayButton();
        updateBeatNumber();
        lamps.repaint();
        if (playStateChanged) playStateChanged();
    };

    swingButton.setClickingTogglesState (true);
    swingButton.onClick = [this] {
        metronome.setSwing (swingButton.getToggleState());
        updateSwingButton();
        changed();
    };

    ToolPanelLook::caption (beatCaption, "BEAT");
    ToolPanelLook::caption (bpmCaption, "BPM");
    ToolPanelLook::caption (timeCaption, "TIME");
    ToolPanelLook::caption (soundCaption, "SOUND");
    ToolPanelLook::caption (swingCaption, "SWING");
    ToolPanelLook::caption (panCaption, "PAN");

    // This makes every child visible, so updateVisibility() has to come later to hide the second
    // row's controls again.
    for (auto* c : std::initializer_list<juce::Component*> {
             &title, &expandButton, &beatNumber, &slower, &bpmField, &faster, &tapButton, &timeBox, &soundButton,
             &levelKnob, &levelCaption, &playButton, &swingButton, &panKnob, &beatCaption, &bpmCaption,
             &timeCaption, &soundCaption, &swingCaption, &panCaption, &lamps })
        addAndMakeVisible (c);

    showTempo();
    updatePlayButton();
    updateLevelLabel();
    updateSwingButton();
    soundButton.setButtonText (Metronome::soundName (metronome.getSound()));
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip ("Show beat lamps, swing and pan");
    updateVisibility();
    updateBeatNumber();
    syncControls();
    // Started last, when the controls that timerCallback() reads have been set up.
    timer.startTimerHz (12);
}

MetronomeComponent::~MetronomeComponent()
{
    // The timer is stopped before the members go, so no tick can reach controls that are being
    // destroyed.
    timer.stopTimer();
    levelCaption.removeMouseListener (this);
}

//==============================================================================
void MetronomeComponent::refresh()
{
    // Text that is being typed must not be overwritten; timerCallback() makes the same test.
    if (! bpmField.isBeingEdited())
        showTempo();

    syncControls();
    updatePlayButton();
    updateBeatNumber();
    lamps.repaint();
}

void MetronomeComponent::setExpanded (bool shouldBeExpanded)
{
    // Leaving early keeps layoutChanged to real changes, so an owner that sets the state again
    // from that callback doesn't loop.
    if (expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (expanded ? "Collapse metronome" : "Show beat lamps, swing and pan");
    updateVisibility();
    // Called directly because the panel's bounds may not have changed, in which case JUCE would
    // not lay it out again.
    resized();
    repaint();

    if (layoutChanged)
        layoutChanged();
}

void MetronomeComponent::setPlayEnabled (bool enabled)
{
    // The enabled state comes first, since updatePlayButton() picks the tooltip from it.
    playButton.setEnabled (enabled);
    updatePlayButton();
}

void MetronomeComponent::tapTempo()
{
    const double bpm = taps.tap (juce::Time::getMillisecondCounterHiRes());

    // A result of zero or less carries no tempo, so the transport and the settings stay untouched.
    if (bpm <= 0.0)
        return;

    transport.setBpm (roundedTempo (bpm));
    showTempo();
    changed();
}

//==============================================================================
void MetronomeComponent::changed()
{
    if (settingsChanged)
        settingsChanged();
}

void MetronomeComponent::showTempo()
{
    // Only the display is rounded; the transport keeps its fraction. 120.5 shows as 120 and 121.5
    // as 122.
    bpmField.setText (juce::String (roundedTempo (transport.getBpm())), juce::dontSendNotification);
}

void MetronomeComponent::typedTempo()
{
    const auto text = bpmField.getText().trim();
    // Text that doesn't start with a number parses as 0 and fails the lower limit, so it is
    // rejected like an out-of-range tempo. Both 40 and 300 are accepted.
    const double bpm = text.getDoubleValue();

    if (text.isEmpty() || bpm < 40.0 || bpm > 300.0)
    {
        showTempo();
        return;
    }

    transport.setBpm (roundedTempo (bpm));
    // Rewrites the field with what was applied: a typed 127.6 becomes 128.
    showTempo();
    changed();
}

void MetronomeComponent::stepTempo (int delta)
{
    // Steps from the exact tempo, not the rounded one on show: 120.4 goes to 121.4 and reads 121,
    // while 299.5 stops at 300.
    transport.setBpm (juce::jlimit (40.0, 300.0, transport.getBpm() + delta));
    showTempo();
    changed();
}

void MetronomeComponent::timeSignatureChosen()
{
    const int id = timeBox.getSelectedId();
    // 608 splits into 6 and 8. With nothing selected the id is 0, and the lower limits turn that
    // into 1/1 rather than a zero denominator.
    const int numerator = juce::jmax (1, id / 100), denominator = juce::jmax (1, id % 100);
    transport.setTimeSignature (numerator, denominator);
    // Recorded here so that syncControls() doesn't take the user's own choice for an outside
    // change. The swing button is left to the next syncControls(), which checks it against the new
    // denominator.
    shownTimeSignature = numerator * 100 + denominator;
    lamps.repaint();
    updateBeatNumber();
    changed();
}

void MetronomeComponent::showSoundMenu()
{
    juce::PopupMenu menu;

    // Ids start at 1 because a popup menu returns 0 when it is dismissed; the callback subtracts
    // the 1 again.
    for (int s = 0; s < Metronome::numSounds; ++s)
        menu.addItem (s + 1, Metronome::soundName (s), true, s == metronome.getSound());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&soundButton)
                                                  .withMinimumWidth (juce::jmax (120, soundButton.getWidth())),
                        [safe = juce::WeakReference<MetronomeComponent> (this)] (int result) {
                            // The menu is asynchronous, so the panel may be gone by the time a
                            // choice arrives; the weak reference is then null.
                            if (safe == nullptr || result < 1 || result > Metronome::numSounds)
                                return;

                            safe->metronome.setSound (result - 1);
                            safe->soundButton.setButtonText (Metronome::soundName (result - 1));
                            safe->changed();
                        });
}

void MetronomeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the panel itself arrive here too, and only those on the caption may toggle the
    // mute.
    if (e.eventComponent != &levelCaption)
        return;

    metronome.setMuted (! metronome.isMuted());
    updateLevelLabel();
    changed();
}

//==============================================================================
void MetronomeComponent::updatePlayButton()
{
    const bool playing = metronome.isPlaying();
    // True when the metronome follows Jam without being started itself. The button then glows but
    // is not toggled on, and its tooltip says the click is off.
    const bool followingOnly = metronome.isFollowingJam() && ! playing;
    playButton.setToggleState (playing, juce::dontSendNotification);
    playButton.getProperties().set (StyleProperty::glow, playing || metronome.isFollowingJam());
    playButton.setTooltip (playButton.isEnabled()
                               ? ShortcutManager::withKeyHint (followingOnly ? "Click off; beat lamps follow Jam" : "Start / stop count",
                                                               ShortcutManager::metronomeClick)
                               : juce::String ("Jam is running; click stays with the loop"));
    playButton.repaint();
}

void MetronomeComponent::updateBeatNumber()
{
    const int beat = metronome.getCurrentBeat();

    // Beats count from 0, so beat 0 shows as an accented 1. A negative beat shows the dash even
    // while the metronome is active.
    if (metronome.isActive() && beat >= 0)
    {
        beatNumber.setText (juce::String (beat + 1), juce::dontSendNotification);
        beatNumber.setColour (juce::Label::textColourId, beat == 0 ? Palette::accent : Palette::textPrimary);
    }
    else
    {
        beatNumber.setText ("-", juce::dontSendNotification);
        beatNumber.setColour (juce::Label::textColourId, Palette::textPrimary);
    }
}

void MetronomeComponent::updateLevelLabel()
{
    const bool muted = metronome.isMuted();
    // The caption's text doubles as the record of what is shown: syncControls() compares it with
    // "MUTE", so the word has to be changed in both places.
    levelCaption.setText (muted ? "MUTE" : "LEVEL", juce::dontSendNotification);
    levelCaption.setColour (juce::Label::textColourId, muted ? Palette::accent : Palette::textSecondary);
    levelCaption.setTooltip (muted ? "Unmute click (keeps level)" : "Mute click (keeps level)");
    levelKnob.setAlpha (muted ? 0.4f : 1.0f);
}

void MetronomeComponent::updateSwingButton()
{
    const bool available = transport.getDenominator() == 4;
    // The swing setting survives a meter that can't use it. In 6/8 a swing that is on reads N/A
    // without a glow, and returns to ON once the denominator is 4 again.
    const bool on = metronome.isSwing();
    swingButton.setEnabled (available);
    swingButton.setTooltip (available ? "Swung eighth clicks" : "Swing is unavailable in eighth-note meters");
    swingButton.setToggleState (on, juce::dontSendNotification);
    swingButton.setButtonText (! available ? "N/A" : on ? "ON" : "OFF");
    swingButton.getProperties().set (StyleProperty::glow, on && available);
}

void MetronomeComponent::syncControls()
{
    const int id = transport.getNumerator() * 100 + transport.getDenominator();

    // Compared with the last meter shown, not with the box's selection. A meter such as 9/8 has no
    // item, so its selection would differ from the transport on each tick.
    if (id != shownTimeSignature)
    {
        shownTimeSignature = id;
        timeBox.setSelectedId (id, juce::dontSendNotification);   // no item: no selection
    }

    const auto sound = Metronome::soundName (metronome.getSound());
    if (soundButton.getButtonText() != sound)
        soundButton.setButtonText (sound);

    // The engine keeps a gain: its decibels come back a hair off the knob's step.
    if (std::abs (levelKnob.getValue() - metronome.getLevelDb()) > 0.01 && ! levelKnob.isMouseButtonDown())
        levelKnob.setValue (metronome.getLevelDb(), juce::dontSendNotification);

    // The tolerance absorbs float rounding and is well below the knob's 0.01 step. A knob that is
    // held down is left alone so that it doesn't move under the user's hand.
    if (std::abs (panKnob.getValue() - metronome.getPan()) > 0.001 && ! panKnob.isMouseButtonDown())
        panKnob.setValue (metronome.getPan(), juce::dontSendNotification);

    if ((levelCaption.getText() == "MUTE") != metronome.isMuted())
        updateLevelLabel();

    // Two things can go stale here: the swing setting and, after a change of meter, whether swing
    // is available at all.
    if (swingButton.getToggleState() != metronome.isSwing() || swingButton.isEnabled() != (transport.getDenominator() == 4))
        updateSwingButton();
}

void MetronomeComponent::timerCallback()
{
    // A skipped tick loses nothing, because the checks below compare against current values and
    // catch up on the next one.
    if (inNativeInteraction (*this))
        return;

    // updatePlayButton() repaints unconditionally, so it is called only when the toggle or the
    // glow is out of date, not twelve times a second.
    if (playButton.getToggleState() != metronome.isPlaying()
        || (bool) playButton.getProperties()[StyleProperty::glow] != (metronome.isPlaying() || metronome.isFollowingJam()))
        updatePlayButton();

    if (! bpmField.isBeingEdited() && bpmField.getText() != juce::String (roundedTempo (transport.getBpm())))
        showTempo();

    syncControls();
    updateBeatNumber();
}

void MetronomeComponent::updateVisibility()
{
    for (auto* c : std::initializer_list<juce::Component*> { &lamps, &swingButton, &swingCaption, &panKnob, &panCaption })
        c->setVisible (expanded);
}

//==============================================================================
void MetronomeComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::outline.withAlpha (0.65f));

    for (const auto& d : dividers)
        g.fillRect (d);
}

void MetronomeComponent::resized()
{
    dividers.clear();
    auto area = getLocalBounds();

    ToolPanelLook::layoutHeader (area.removeFromTop (24), title, expandButton);

    area.removeFromTop (8);
    auto row = area.removeFromTop (52);
    const int rowTop = row.getY();

    // Captions sit 34 pixels down and take what is left of the 52-pixel row, which is 18.
    auto placeCaption = [&] (juce::Label& caption, juce::Rectangle<int> column) {
        caption.setBounds (column.getX(), rowTop + 34, column.getWidth(), juce::jmax (0, row.getBottom() - rowTop - 34));
    };
    // Takes the next column off the row, so the order of the calls is the order on screen. Columns
    // are 17 pixels apart, with the divider 8 pixels in: after the beat column ends at 48, the
    // line is at 56 and the tempo column starts at 65.
    auto nextColumn = [&] (int width) {
        row.removeFromLeft (8);
        if (row.getWidth() > 0)
            dividers.push_back ({ (float) row.getX(), (float) (rowTop + 8), 1.0f, 36.0f });
        row.removeFromLeft (9);
        return row.removeFromLeft (width);
    };

    const auto beatColumn = row.removeFromLeft (48);
    beatNumber.setBounds (beatColumn.withHeight (34));
    placeCaption (beatCaption, beatColumn);

    auto bpm = nextColumn (156);
    // The tempo column is filled from both ends and the field gets the rest: 156 less 22, 42, 4
    // and 22 leaves 66, and 4 pixels of margin on each side make it 58.
    slower.setBounds (bpm.getX(), rowTop + 6, juce::jmin (22, bpm.getWidth()), 22);
    auto bpmRest = bpm;
    bpmRest.removeFromLeft (22);
    tapButton.setBounds (bpmRest.removeFromRight (42).withY (rowTop + 5).withHeight (24));
    bpmRest.removeFromRight (4);
    faster.setBounds (bpmRest.removeFromRight (22).withY (rowTop + 6).withHeight (22));
    const auto field = bpmRest.reduced (4, 0).withY (rowTop).withHeight (34);
    bpmField.setBounds (field);
    bpmCaption.setBounds (field.getX(), rowTop + 34, field.getWidth(), 18);

    timeColumn = nextColumn (68);
    timeBox.setBounds (centredIn (timeColumn, juce::jmin (68, timeColumn.getWidth()), 32, rowTop + 1));
    placeCaption (timeCaption, timeColumn);

    // This column and the level column are used again below, where swing sits under sound and pan
    // under level, so they must be set before the collapsed layout returns.
    soundColumn = nextColumn (86);
    soundButton.setBounds (centredIn (soundColumn, juce::jmin (86, soundColumn.getWidth()), 32, rowTop + 1));
    placeCaption (soundCaption, soundColumn);

    levelColumn = nextColumn (48);
    levelKnob.setBounds (centredIn (levelColumn, 40, 40, rowTop - 3));
    placeCaption (levelCaption, levelColumn);

    row.removeFromLeft (10);
    playButton.setBounds (row.removeFromLeft (32).withY (rowTop + 1).withHeight (32));

    if (! expanded)
    {
        // Empty bounds keep no stale positions from the expanded layout; updateVisibility() does
        // the actual hiding.
        for (auto* c : std::initializer_list<juce::Component*> { &lamps, &swingButton, &swingCaption, &panKnob, &panCaption })
            c->setBounds ({});
        return;
    }

    area.removeFromTop (8);
    const auto row2 = area.removeFromTop (52);
    const int top2 = row2.getY();
    swingButton.setBounds (centredIn (soundColumn, 56, 32, top2 + 1));
    swingCaption.setBounds (soundColumn.getX(), top2 + 34, soundColumn.getWidth(), 18);
    panKnob.setBounds (centredIn (levelColumn, 40, 40, top2 - 3));
    panCaption.setBounds (levelColumn.getX(), top2 + 34, levelColumn.getWidth(), 18);
    // The lamps end 12 pixels short of the sound column. At full width that column starts at 323,
    // which leaves 311.
    lamps.setBounds (row2.getX(), top2, juce::jmin (getWidth(), juce::jmax (0, soundColumn.getX() - row2.getX() - 12)), 52);
}

//==============================================================================
bool MetronomeComponent::isAccentBeat (int beat, int numerator, int denominator)
{
    // Beats count from 0, so 6/8 is accented on its first and fourth beats and other meters on the
    // first alone.
    return beat == 0 || (numerator == 6 && denominator == 8 && beat == 3);
}

MetronomeComponent::BeatIndicator::BeatIndicator (Transport& t, Metronome& m)
    : transport (t), metronome (m)
{
    setInterceptsMouseClicks (false, false);
    timer.startTimerHz (60);
}

MetronomeComponent::BeatIndicator::~BeatIndicator()
{
    timer.stopTimer();
}

void MetronomeComponent::BeatIndicator::timerCallback()
{
    if (inNativeInteraction (*this))
        return;

    const bool active = metronome.isActive();
    const int beat = active ? metronome.getCurrentBeat() : -1;
    const double beatLength = transport.getBeatLength();
    // The position is converted to beats: 3.25 with a beat length of 0.5 is 6.5, so whole is 6 and
    // fraction 0.5. A beat length of zero gives position 0 instead of a division by zero.
    const double position = beatLength > 0.0 ? transport.getPpqPosition() / beatLength : 0.0;
    const auto whole = active ? (juce::int64) std::floor (position) : (juce::int64) -1;
    const double fraction = position - std::floor (position);

    // The beat index alone is not enough: in 1/4 it stays at 0, and only the whole count shows
    // that a new beat began. The falling fraction catches a jump back inside the same beat.
    const bool newBeat = beat != litBeat || whole != lastWhole || (active && fraction < lastFraction);
    const int numerator = transport.getNumerator(), denominator = transport.getDenominator();
    const bool meterChanged = numerator != lastNumerator || denominator != lastDenominator;
    // Stored on each tick that gets this far, whichever branch follows, so the next comparison is
    // against the latest values.
    lastFraction = fraction;
    lastWhole = whole;
    lastNumerator = numerator;
    lastDenominator = denominator;

    if (newBeat)
    {
        litBeat = beat;
        // Stopping makes the beat -1, which drops the glow at once instead of letting it fade.
        glow = beat < 0 ? 0.0f : 1.0f;
        repaint();
    }
    else if (glow > 0.0f)
    {
        // About 20 ticks take the glow from 1 to 0, a third of a second at 60 Hz. The fade also
        // holds the timer at the fast rate until it has finished.
        glow = juce::jmax (glow - 0.05f, 0.0f);
        repaint();
    }
    else if (meterChanged)
    {
        // A change of meter needs its own repaint only when the lamps are at rest; the branches
        // above already redraw the row.
        repaint();
    }

    // The lamps move only while the click runs and they show; standing, they
    // look for a start or a change of the metre now and then.
    keepTimerAt (timer, (active && isShowing()) || glow > 0.0f ? 60 : 10);
}

std::pair<float, float> MetronomeComponent::BeatIndicator::lampSize (int n, float width)
{
    // Returns diameter and gap. A single lamp keeps these defaults, and its gap is not used.
    float d = 18.0f, g = 14.0f;

    if (n >= 2)
    {
        // The 4 pixels held back leave 2 at either end for the ring around a lit lamp. At width
        // 311, four lamps of 18 share 307 pixels, with gaps of about 78.
        const float u = juce::jmax (width - 4.0f, 1.0f);
        g = (u - 18.0f * (float) n) / (float) (n - 1);

        if (g < 8.0f)
        {
            // When gaps would fall below 8, the lamps shrink instead: 12 lamps at width 204 get a
            // diameter of 9.3. The diameter stops at 7, after which the gap gives way: at width
            // 150 it is about 5.6.
            d = juce::jmax ((u - 8.0f * (float) (n - 1)) / (float) n, 7.0f);
            g = (u - d * (float) n) / (float) (n - 1);
        }
    }

    return { d, g };
}

void MetronomeComponent::BeatIndicator::paint (juce::Graphics& g)
{
    const int n = transport.getNumerator();

    if (n <= 0)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto [d, gap] = lampSize (n, bounds.getWidth());
    const float rowWidth = (n > 1 ? (float) (n - 1) * gap : 0.0f) + (float) n * d;
    const float left = bounds.getX() + juce::jmax (0.0f, (bounds.getWidth() - rowWidth) / 2.0f);
    // The height being centred is the lamp, a 4-pixel allowance and the 11-pixel number: 33 for a
    // full-size lamp, which puts the top at 9.5 in a 52-pixel row.
    const float top = bounds.getY() + juce::jmax (0.0f, (bounds.getHeight() - (d + 4.0f + 11.0f)) / 2.0f);
    const bool active = metronome.isActive();
    const int denominator = transport.getDenominator();
    g.setFont (headingFont (9.5f, juce::Font::bold));

    for (int i = 0; i < n; ++i)
    {
        const float x = left + (float) i * (d + gap);
        const bool accent = isAccentBeat (i, n, denominator);
        // litBeat comes from the last timer tick but the active flag is read now, so a repaint
        // after stopping shows no lit lamp even before the timer has run.
        const bool lit = active && i == litBeat;
        // A lit lamp fades from full opacity to 0.7 and stays there until the next beat, so the
        // current beat remains readable. Unlit ones are at 0.35, or about 0.19 without an accent.
        const float a = lit ? 0.7f + 0.3f * glow : 0.35f;

        g.setColour (accent ? Palette::accent.withAlpha (a) : Palette::textPrimary.withAlpha (a * (lit ? 1.0f : 0.55f)));
        g.fillEllipse (x, top, d, d);

        if (lit)
        {
            g.setColour (Palette::accent.withAlpha (0.45f + 0.45f * glow));
            g.drawEllipse (x - 2.0f, top - 2.0f, d + 4.0f, d + 4.0f, 1.5f);
        }

        g.setColour (lit ? (accent ? Palette::accent.withAlpha (0.65f + 0.35f * glow)
                                   : Palette::textPrimary.withAlpha (0.55f + 0.45f * glow))
                         : Palette::textSecondary.withAlpha (0.9f));
        // The number's box reaches 5 pixels beyond the lamp on both sides, giving two-digit beats
        // 17 pixels even under the smallest lamp.
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (x - 5.0f, top + d + 3.0f, d + 10.0f, 11.0f),
                    juce::Justification::centred, false);
    }
}
