/*
 * Shows the pitch the tuner engine hears and, when expanded, lets the player calibrate it and play
 * a reference drone. setActive() starts a 40 Hz timer; each tick runs the analysis, takes one
 * reading, updates the labels and repaints the main row, where paint() draws the flat sign, meter
 * and status dot from the same state. Reference pitch, cent offset and drone state live in the
 * engine: the controls write there and the refresh methods read back what it holds. resized() sets
 * the areas that the timer and paint() use.
 */
#include "tools/TunerComponent.h"
#include "audio/AudioEngine.h"
#include "sources/TunerEngine.h"
#include "look/Palette.h"
#include "look/UiFonts.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    // A choice in the tuning box, with its notes as MIDI numbers from lowest to highest. The id
    // doubles as the combo box item id, so it must be unique and not 0. List order only sets the
    // menu order, which is why id 9 can stand second.
    struct Tuning
    {
        int id;
        const char* name;
        std::vector<int> notes;
    };

    // Built on the first call and constant from then on, so the pointers findTuning() hands out
    // stay valid.
    const std::vector<Tuning>& tunings()
    {
        static const std::vector<Tuning> list = [] {
            std::vector<int> chromatic;
            // Gives 41 consecutive semitones, both ends included.
            for (int n = 36; n <= 76; ++n)
                chromatic.push_back (n);

            return std::vector<Tuning> {
                { 1, "Standard",     { 40, 45, 50, 55, 59, 64 } },
                { 9, "7-string Std", { 35, 40, 45, 50, 55, 59, 64 } },
                { 2, "E Flat",       { 39, 44, 49, 54, 58, 63 } },
                { 3, "Drop D",       { 38, 45, 50, 55, 59, 64 } },
                { 4, "DADGAD",       { 38, 45, 50, 55, 57, 62 } },
                { 5, "Open G",       { 38, 43, 50, 55, 59, 62 } },
                { 6, "Open D",       { 38, 45, 50, 54, 57, 62 } },
                { 7, "Bass",         { 28, 33, 38, 43 } },
                { 8, "Chromatic",    chromatic },
            };
        }();
        return list;
    }

    // Null for an unknown id; getTuningNote() and getTuningNoteCount() each supply their own
    // fallback for that.
    const Tuning* findTuning (int id)
    {
        for (const auto& t : tunings())
            if (t.id == id)
                return &t;

        return nullptr;
    }

    // "+3", "0", "-7": a plus before values of at least 'plusFrom'.
    juce::String signedInt (int value, int plusFrom)
    {
        return (value >= plusFrom ? "+" : "") + juce::String (value);
    }

    // The number a typed value starts with; false when it starts with none.
    bool leadingNumber (const juce::String& text, float& value)
    {
        // The labels show their unit, so the text being edited is often "442 Hz" or "-3 cents".
        // Only the part before the unit is read.
        const auto start = text.trim().initialSectionContainingOnly ("+-.0123456789");

        // A lone sign or dot has no digit and is refused, since it would otherwise be read as 0.
        if (! start.containsAnyOf ("0123456789"))
            return false;

        value = start.getFloatValue();
        return true;
    }

    void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour, juce::Justification j)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (j);
        // Labels are display only by default here. One that takes clicks has to switch them on
        // again after this call.
        label.setInterceptsMouseClicks (false, false);
    }

    void styleCaption (juce::Label& label, const juce::String& text, juce::Justification j)
    {
        label.setText (text, juce::dontSendNotification);
        styleLabel (label, headingFont (9.5f, juce::Font::bold), Palette::textSecondary, j);
    }

    void styleEditable (juce::Label& label, const juce::String& tooltip)
    {
        styleLabel (label, headingFont (16.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centred);
        // Has to follow styleLabel(), which has just switched clicks off.
        label.setInterceptsMouseClicks (true, true);
        // A single or double click opens the editor, and losing focus keeps the typed text instead
        // of discarding it.
        label.setEditable (true, true, false);
        label.setTooltip (tooltip);
        // At rest the value looks like plain text; the panel background and accent outline appear
        // only while it is being edited.
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label.setColour (juce::TextEditor::backgroundColourId, Palette::panel);
        label.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
        label.setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f));
        label.setColour (juce::TextEditor::outlineColourId, Palette::accent);
        label.setColour (juce::Label::backgroundWhenEditingColourId, Palette::panel);
        label.setColour (juce::Label::textWhenEditingColourId, Palette::textPrimary);
        label.setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);
    }

    void stylePanelButton (juce::TextButton& b, const juce::String& id = {})
    {
        if (id.isNotEmpty())
            b.setComponentID (id);

        b.setColour (juce::TextButton::buttonColourId, Palette::panel);
        b.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    }

    // The text alone, without the label's border. Callers add the border on the side they measure
    // from.
    int textWidth (const juce::Label& label)
    {
        return label.getFont().getStringWidth (label.getText());
    }
}

// Whole hertz, so that a preset can be matched by equality with the rounded reference pitch. The
// order is the menu order, and a menu id is the index here + 1.
const TunerComponent::PitchPreset TunerComponent::pitchPresets[7] = {
    { "A4", 440 }, { "Verdi", 432 }, { "Europe", 442 }, { "Vienna", 443 },
    { "Berlin", 444 }, { "Baroque", 415 }, { "Chorton", 466 }
};

//==============================================================================
// A row of the reference pitch menu: tick, preset name and its pitch.
class TunerComponent::ReferencePitchMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    ReferencePitchMenuItem (const PitchPreset& p, bool isCurrent)
        : preset (p), current (isCurrent) {}

    void getIdealSize (int& width, int& height) override   { width = 168; height = 28; }

    void paint (juce::Graphics& g) override
    {
        // The row paints itself, so it takes the highlight and text colours from the look and feel
        // to match ordinary menu items.
        auto& lf = getLookAndFeel();
        const bool lit = isItemHighlighted();
        auto area = getLocalBounds();

        if (lit)
        {
            g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRoundedRectangle (area.reduced (1).toFloat(), 4.0f);
        }

        area.removeFromLeft (10);
        // Taken off whether or not there is a tick, so that the names of all rows line up.
        const auto tickColumn = area.removeFromLeft (16);

        if (current)
        {
            const float x = (float) tickColumn.getX(), middle = (float) tickColumn.getCentreY();
            juce::Path tick;
            tick.startNewSubPath (x + 2.0f, middle);
            tick.lineTo (x + 6.0f, middle + 3.5f);
            tick.lineTo (x + 12.0f, middle - 4.0f);
            g.setColour (Palette::accent);
            g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        const auto highlightedText = lf.findColour (juce::PopupMenu::highlightedTextColourId);
        // Cut off before the name is drawn, so that a long name ends in an ellipsis instead of
        // running under the pitch.
        const auto hzColumn = area.removeFromRight (juce::jmin (56, area.getWidth()));
        g.setFont (uiFont (14.0f));
        g.setColour (lit ? highlightedText : lf.findColour (juce::PopupMenu::textColourId));
        g.drawText (preset.name, area, juce::Justification::centredLeft, true);
        g.setColour (lit ? highlightedText : Palette::textSecondary);
        g.drawText (juce::String (preset.hz) + " Hz", hzColumn, juce::Justification::centredRight, true);
    }

private:
    PitchPreset preset;
    bool current;
};

//==============================================================================
TunerComponent::TunerComponent (AudioEngine& e)
    : engine (e), tuner (e.getTuner())
{
    title.setText ("TUNER", juce::dontSendNotification);
    styleLabel (title, headingFont (12.0f, juce::Font::bold), Palette::textSecondary, juce::Justification::centredLeft);

    styleLabel (noteLabel, headingFont (40.0f, juce::Font::bold), Palette::textSecondary, juce::Justification::centredLeft);
    styleLabel (octaveLabel, headingFont (18.0f, juce::Font::bold), Palette::textSecondary, juce::Justification::bottomLeft);
    // Without the default border the octave digit starts exactly at the x that placeOctaveLabel()
    // works out.
    octaveLabel.setBorderSize ({});
    styleLabel (centsLabel, uiFont (12.0f), Palette::textPrimary, juce::Justification::centredLeft);
    styleLabel (statusLabel, headingFont (12.0f, juce::Font::bold), Palette::textSecondary, juce::Justification::centredRight);

    muteButton.setComponentID ("tunerMute");
    // The button has already flipped when onClick runs, so the handler passes on the new state.
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    muteButton.setTooltip ("Silence amp chain while tuning (drone still plays)");
    muteButton.onClick = [this] { setMute (muteButton.getToggleState()); };

    expandButton.setComponentID ("setlistExpand");
    expandButton.setClickingTogglesState (true);
    expandButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    expandButton.onClick = [this] { setExpanded (expandButton.getToggleState()); };

    styleLabel (calibrationNotice, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredRight);
    calibrationNotice.setTooltip ("Nonstandard calibration is active; expand to adjust or reset");

    styleCaption (calibrationCaption, "CALIBRATION", juce::Justification::centredLeft);
    styleCaption (referenceCaption, "A4", juce::Justification::centred);
    referenceCaption.setColour (juce::Label::textColourId, Palette::accent);
    // styleCaption() switched clicks off, but this caption opens the preset menu.
    referenceCaption.setInterceptsMouseClicks (true, false);
    referenceCaption.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A label has no click callback, so its clicks arrive in this component's mouseDown(), which
    // tells the labels apart by the event's component.
    referenceCaption.addMouseListener (this, false);
    styleEditable (referenceValue, "Reference pitch (Hz)");
    // The refresh methods write the label without notification, so correcting the text here does
    // not call this handler again. Input without a number changes nothing in the engine and puts
    // the current value back on show.
    referenceValue.onTextChange = [this] {
        float hz = 0.0f;
        if (leadingNumber (referenceValue.getText(), hz))
            applyReferenceHz (hz);
        else
            refreshReferenceDisplay();
    };
    styleCaption (offsetCaption, "OFFSET", juce::Justification::centred);
    styleEditable (offsetValue, "Global cent offset");
    offsetValue.onTextChange = [this] {
        float cents = 0.0f;
        if (leadingNumber (offsetValue.getText(), cents))
            applyCentOffset (cents);
        else
            refreshOffsetDisplay();
    };

    for (auto* b : { &referenceDown, &offsetDown })
        stylePanelButton (*b, "controlDecrease");
    for (auto* b : { &referenceUp, &offsetUp })
        stylePanelButton (*b, "controlIncrease");

    // Steps start from the engine's value and not from the rounded text, so a fraction it holds is
    // not lost to the display.
    referenceDown.onClick = [this] { applyReferenceHz (tuner.getReferenceHz() - 1.0f); };
    referenceUp.onClick   = [this] { applyReferenceHz (tuner.getReferenceHz() + 1.0f); };
    offsetDown.onClick    = [this] { applyCentOffset (tuner.getCentOffset() - 1.0f); };
    offsetUp.onClick      = [this] { applyCentOffset (tuner.getCentOffset() + 1.0f); };

    stylePanelButton (resetButton);
    resetButton.setTooltip ("Reset A4 to 440 Hz and offset to 0 cents");
    // Sets both values directly instead of through applyReferenceHz() and applyCentOffset(), so
    // that the owner hears of one change and not two.
    resetButton.onClick = [this] {
        tuner.setReferenceHz (440.0f);
        tuner.setCentOffset (0.0f);
        refreshReferenceDisplay();
        refreshOffsetDisplay();
        if (onCalibrationChanged) onCalibrationChanged();
    };

    styleCaption (toneCaption, "REFERENCE TONE", juce::Justification::centredLeft);

    for (const auto& t : tunings())
        tuningBox.addItem (t.name, t.id);

    tuningBox.setJustificationType (juce::Justification::centred);
    tuningBox.setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    tuningBox.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    tuningBox.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    tuningBox.setColour (juce::ComboBox::arrowColourId, Palette::textSecondary);
    tuningBox.setTooltip ("Reference tone tuning");
    tuningBox.setSelectedId (1, juce::dontSendNotification);
    tuningBox.onChange = [this] { selectTuning (tuningBox.getSelectedId()); };

    stylePanelButton (previousNote, "controlPrevious");
    stylePanelButton (nextNote, "controlNext");
    previousNote.setTooltip ("Previous note in tuning");
    nextNote.setTooltip ("Next note in tuning");
    previousNote.onClick = [this] { stepDroneNote (-1); };
    nextNote.onClick     = [this] { stepDroneNote (1); };

    styleLabel (droneNoteLabel, headingFont (22.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centred);
    droneNoteLabel.setInterceptsMouseClicks (true, false);
    droneNoteLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    droneNoteLabel.setTooltip ("Choose a note in this tuning");
    droneNoteLabel.addMouseListener (this, false);

    toneButton.setComponentID ("tunerTone");
    toneButton.setClickingTogglesState (true);
    toneButton.setColour (juce::TextButton::buttonColourId, Palette::panel);
    toneButton.setTooltip ("Play a reference drone to tune by ear");
    // The button is then refreshed from isDroneOn(), so it shows the engine's state and not merely
    // the click.
    toneButton.onClick = [this] {
        tuner.setDroneOn (toneButton.getToggleState());
        refreshToneButton();
    };
    styleCaption (playToneCaption, "PLAY TONE", juce::Justification::centred);

    for (auto* c : std::initializer_list<juce::Component*> {
             &title, &noteLabel, &octaveLabel, &centsLabel, &statusLabel, &muteButton, &expandButton })
        addAndMakeVisible (c);

    // Added hidden; refreshAdvancedVisibility() decides when they appear. calibrationNotice is in
    // this group too but follows the opposite rule, as it stands in for the controls while they
    // are collapsed.
    for (auto* c : std::initializer_list<juce::Component*> {
             &calibrationNotice, &calibrationCaption, &referenceCaption, &referenceValue, &referenceDown, &referenceUp,
             &offsetCaption, &offsetValue, &offsetDown, &offsetUp, &resetButton, &toneCaption, &tuningBox,
             &previousNote, &nextNote, &droneNoteLabel, &toneButton, &playToneCaption })
        addChildComponent (c);

    // Gives the engine the starting note before the drone can be switched on, so that the sound
    // and the label name the same note.
    tuner.setDroneNote (getTuningNote (tuning, droneIndex));
    refreshMuteButton();
    refreshReferenceDisplay();
    refreshOffsetDisplay();
    refreshDroneLabel();
    refreshToneButton();
    refreshAdvancedVisibility();
    expandButton.setTooltip ("Show calibration and reference tone");
    showNoPitch();
}

// The timer stops first so that no tick runs during teardown. Drone and mute belong to the engine
// and would outlast this component, leaving a tone sounding or the amp chain silent, so both are
// switched off here.
TunerComponent::~TunerComponent()
{
    stopTimer();
    tuner.setDroneOn (false);
    engine.setTunerMute (false);
    referenceCaption.removeMouseListener (this);
    droneNoteLabel.removeMouseListener (this);
}

//==============================================================================
int TunerComponent::getTuningNote (int tuningId, int index)
{
    // The index is clamped to the tuning's notes: index 6 in the four-note Bass tuning gives its
    // last note, 43.
    if (auto* t = findTuning (tuningId))
        return t->notes[(size_t) juce::jlimit (0, (int) t->notes.size() - 1, index)];

    // MIDI note 69 is A4, the usual reference note.
    return 69;
}

int TunerComponent::getTuningNoteCount (int tuningId)
{
    if (auto* t = findTuning (tuningId))
        return (int) t->notes.size();

    // One and not zero, because stepDroneNote() takes a remainder by this count.
    return 1;
}

juce::String TunerComponent::noteWithOctave (int note)
{
    return TunerEngine::noteName (note) + juce::String (TunerEngine::octaveOf (note));
}

//==============================================================================
void TunerComponent::setActive (bool shouldBeActive)
{
    // A repeated call must not reach the code below, which would restart the timer or clear the
    // display again.
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;

    if (active)
    {
        // The mute choice can be made while the tuner is inactive; it takes effect in the engine
        // only from here.
        engine.setTunerMute (muteWhileTuning);
        startTimerHz (40);
        refreshToneButton();
        refreshDroneLabel();
        return;
    }

    stopTimer();
    // Whatever the tuner did to the sound is undone on leaving. muteWhileTuning keeps the player's
    // choice for the next activation.
    tuner.setDroneOn (false);
    refreshToneButton();
    engine.setTunerMute (false);
    // Clearing wasLocked makes the first reading after the next activation place the needle
    // directly instead of gliding from an old position.
    hasPitch = inTune = wasLocked = false;
    rawCents = 0.0f;
    showNoPitch();
    tuner.reset();
    repaint();
}

// Remembers the choice in any case but passes it to the engine only while the tuner is active, so
// that the amp chain is not silenced by a tuner that is not in use. The hook runs even when the
// value is the same as before.
void TunerComponent::setMute (bool shouldMute)
{
    muteWhileTuning = shouldMute;
    refreshMuteButton();

    if (active)
        engine.setTunerMute (muteWhileTuning);

    if (onMuteChanged)
        onMuteChanged();
}

void TunerComponent::setExpanded (bool shouldBeExpanded)
{
    if (expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;
    // Needed when the call does not come from the button itself. Without notification, onClick is
    // not triggered by this change.
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (expanded ? "Hide advanced tuner options" : "Show calibration and reference tone");
    refreshAdvancedVisibility();
    // Called directly because the component's own size may not have changed, and the advanced
    // controls get no bounds while collapsed.
    resized();

    if (! expanded)
    {
        // Collapsing hides the tone button, so a drone left on would have no visible switch to
        // stop it.
        tuner.setDroneOn (false);
        refreshToneButton();
    }

    repaint();

    // Comes last, when visibility and layout already match the new state, so that the owner can
    // react to the finished change.
    if (onExpandedChanged)
        onExpandedChanged();
}

//==============================================================================
void TunerComponent::selectTuning (int tuningId)
{
    // The note index goes back to 0 because the old one may not exist in the new tuning: the
    // 7-string tuning has an index 6, Bass ends at 3. The box is set silently, as its onChange
    // leads back to this method.
    tuning = tuningId;
    tuningBox.setSelectedId (tuningId, juce::dontSendNotification);
    setDroneIndex (0);
}

void TunerComponent::stepDroneNote (int delta)
{
    const int count = getTuningNoteCount (tuning);
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // count: with six notes, stepping back from 0 gives (-1 + 6) % 6 = 5, and stepping on from 5
    // gives 0.
    setDroneIndex (((droneIndex + delta) % count + count) % count);
}

void TunerComponent::setDroneIndex (int index)
{
    // Stored as given, while only the note lookup clamps. Callers therefore pass an index within
    // the tuning, or later steps and the menu's tick would start from a wrong place.
    droneIndex = index;
    tuner.setDroneNote (getTuningNote (tuning, droneIndex));
    refreshDroneLabel();
}

void TunerComponent::showDroneNoteMenu()
{
    juce::PopupMenu menu;
    const int count = getTuningNoteCount (tuning);

    // Ids start at 1 because the menu reports 0 when it is dismissed without a choice.
    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, noteWithOctave (getTuningNote (tuning, i)), true, i == droneIndex);

    // The menu returns at once and answers later, when this component may be gone; the weak
    // reference then reads null. The id is checked against the tuning in force at that moment,
    // which may have changed since the menu was filled.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&droneNoteLabel),
                        [safe = juce::WeakReference<TunerComponent> (this)] (int id) {
                            if (safe != nullptr && id >= 1 && id <= getTuningNoteCount (safe->tuning))
                                safe->setDroneIndex (id - 1);
                        });
}

void TunerComponent::showReferencePitchMenu()
{
    juce::PopupMenu menu;
    // Rounded, so a reference of 439.7 Hz ticks the 440 preset. A pitch that rounds to no preset
    // leaves every row without a tick.
    const int current = juce::roundToInt (tuner.getReferenceHz());
    int id = 1;

    for (const auto& p : pitchPresets)
        menu.addCustomItem (id++, std::make_unique<ReferencePitchMenuItem> (p, p.hz == current), nullptr, p.name);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&referenceCaption),
                        [safe = juce::WeakReference<TunerComponent> (this)] (int chosen) {
                            // A dismissed menu gives 0 and is ignored. Otherwise id 1 stands for
                            // index 0 of the presets.
                            if (safe != nullptr && chosen >= 1 && chosen <= (int) std::size (pitchPresets))
                                safe->applyReferenceHz ((float) pitchPresets[chosen - 1].hz);
                        });
}

// Clicks on the component itself arrive here as well; they match neither label and do nothing.
void TunerComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &droneNoteLabel)
        showDroneNoteMenu();
    else if (e.eventComponent == &referenceCaption)
        showReferencePitchMenu();
}

//==============================================================================
void TunerComponent::applyReferenceHz (float hz)
{
    // There is no range check at this point. The display is refreshed from the engine, so it shows
    // the value the engine holds and not the one asked for. The hook runs even if that value did
    // not change.
    tuner.setReferenceHz (hz);
    refreshReferenceDisplay();

    if (onCalibrationChanged)
        onCalibrationChanged();
}

void TunerComponent::applyCentOffset (float cents)
{
    tuner.setCentOffset (cents);
    refreshOffsetDisplay();

    if (onCalibrationChanged)
        onCalibrationChanged();
}

// Brings the displays in line with the engine without calling onCalibrationChanged, so it can be
// used after the calibration was set from elsewhere.
void TunerComponent::refreshCalibration()
{
    refreshReferenceDisplay();
    refreshOffsetDisplay();
}

void TunerComponent::refreshReferenceDisplay()
{
    const int hz = juce::roundToInt (tuner.getReferenceHz());
    referenceValue.setText (juce::String (hz) + " Hz", juce::dontSendNotification);

    // Stays when no preset matches, as with 441 Hz.
    juce::String name ("Custom");
    for (const auto& p : pitchPresets)
        if (p.hz == hz)
            name = p.name;

    referenceCaption.setTooltip ("Reference pitch presets: " + name);
    refreshCalibrationNotice();
}

void TunerComponent::refreshOffsetDisplay()
{
    // Zero is shown without a sign, and the engine may hold a fraction that the rounded text does
    // not show.
    offsetValue.setText (signedInt (juce::roundToInt (tuner.getCentOffset()), 1) + " cents", juce::dontSendNotification);
    refreshCalibrationNotice();
}

void TunerComponent::refreshCalibrationNotice()
{
    const int hz = juce::roundToInt (tuner.getReferenceHz());
    const int offset = juce::roundToInt (tuner.getCentOffset());
    // A reference of 442 Hz with an offset of -3 reads "A4 442 Hz / -3 cents"; a zero offset
    // leaves out the second part.
    juce::String text ("A4 " + juce::String (hz) + " Hz");

    if (offset != 0)
        text << " / " << signedInt (offset, 1) << " cents";

    calibrationNotice.setText (text, juce::dontSendNotification);
    // Only shown while the controls that would tell the same are hidden. The test uses the rounded
    // values, so 440.3 Hz with an offset of 0.2 cents still counts as standard.
    calibrationNotice.setVisible (! expanded && (hz != 440 || offset != 0));
}

void TunerComponent::refreshDroneLabel()
{
    droneNoteLabel.setText (noteWithOctave (getTuningNote (tuning, droneIndex)), juce::dontSendNotification);
}

void TunerComponent::refreshToneButton()
{
    const bool on = tuner.isDroneOn();
    // Set silently, as this method also runs when the drone is stopped by collapsing or
    // deactivating the tuner.
    toneButton.setToggleState (on, juce::dontSendNotification);
    toneButton.getProperties().set (StyleProperty::glow, on);
    // Changing a component property does not redraw the component, so the glow needs an explicit
    // repaint.
    toneButton.repaint();
}

void TunerComponent::refreshMuteButton()
{
    muteButton.setToggleState (muteWhileTuning, juce::dontSendNotification);
    // The off colour follows the mute choice too, so the accent marks an active choice in either
    // toggle state.
    muteButton.setColour (juce::TextButton::textColourOffId, muteWhileTuning ? Palette::accent : Palette::textPrimary);
    muteButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
}

void TunerComponent::refreshAdvancedVisibility()
{
    for (auto* c : std::initializer_list<juce::Component*> {
             &calibrationCaption, &referenceCaption, &referenceValue, &referenceDown, &referenceUp, &offsetCaption,
             &offsetValue, &offsetDown, &offsetUp, &resetButton, &toneCaption, &tuningBox, &previousNote,
             &nextNote, &droneNoteLabel, &toneButton, &playToneCaption })
        c->setVisible (expanded);

    // The notice depends on the expanded state as well, so it has to be updated along with the
    // controls.
    refreshCalibrationNotice();
}

//==============================================================================
juce::Colour TunerComponent::statusColour() const
{
    if (! hasPitch)
        return Palette::textSecondary;

    return inTune ? Palette::green : Palette::yellow;
}

bool TunerComponent::showsFlat() const
{
    // A name longer than one character carries an accidental. The note label shows just the first
    // letter, and paint() draws a flat sign after it. The placeholder "-" has one character, so it
    // gets no sign.
    return hasPitch && lastNoteName.length() > 1;
}

// Resets the texts and their colours only. The callers settle hasPitch and the smoothing state
// themselves.
void TunerComponent::showNoPitch()
{
    lastNoteName = "-";
    noteLabel.setText ("-", juce::dontSendNotification);
    noteLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    octaveLabel.setText ({}, juce::dontSendNotification);
    centsLabel.setText ("--", juce::dontSendNotification);
    statusLabel.setText ("LISTENING", juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
}

void TunerComponent::timerCallback()
{
    tuner.analyse();
    const auto reading = tuner.getReading();   // one analysis, never parts of two
    hasPitch = reading.hasPitch;
    // In tune means within 5 cents either way, judged on the raw reading and not on the smoothed
    // needle.
    inTune = hasPitch && std::abs (reading.cents) <= 5.0f;
    rawCents = hasPitch ? reading.cents : 0.0f;

    // Each tick covers half of the remaining distance: from 0 towards a steady 20 the needle goes
    // to 10, 15, then 17.5. The first reading after silence is taken as it is, so that the needle
    // does not sweep in from a stale position.
    smoothedCents = (hasPitch && wasLocked) ? smoothedCents + (rawCents - smoothedCents) * 0.5f : rawCents;
    wasLocked = hasPitch;

    const auto colour = statusColour();

    if (! hasPitch)
    {
        showNoPitch();
    }
    else
    {
        lastNoteName = TunerEngine::noteName (reading.note);
        // Just the letter; an accidental is drawn by paint() when showsFlat() holds.
        noteLabel.setText (juce::String::charToString (lastNoteName[0]), juce::dontSendNotification);
        noteLabel.setColour (juce::Label::textColourId, colour);
        octaveLabel.setText (juce::String (TunerEngine::octaveOf (reading.note)), juce::dontSendNotification);
        octaveLabel.setColour (juce::Label::textColourId, colour);
        centsLabel.setText (signedInt (juce::roundToInt (rawCents), 1) + " cents", juce::dontSendNotification);
        // The in-tune case is tested first, so -3 cents reads "IN TUNE". Beyond the 5 cents a
        // negative value is flat, and the string must go up.
        statusLabel.setText (inTune ? "IN TUNE" : rawCents < 0.0f ? "TUNE UP" : "TUNE DOWN", juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, colour);
    }

    // Letters differ in width and a flat sign needs extra room, so the octave moves with each new
    // note.
    placeOctaveLabel();
    // The advanced section does not change with the pitch. The main row covers all that does,
    // including the FLAT and SHARP captions, which end 57 px into its 64 px.
    repaint (mainRow);
}

void TunerComponent::placeOctaveLabel()
{
    // The octave follows the letter by 2 px, or by 17 px when a flat sign stands between them: the
    // sign starts 3 px after the letter and its curve's outermost control point lies 13 px further
    // on. Changing the sign in paint() means changing this gap.
    const int x = noteLabel.getX() + noteLabel.getBorderSize().getLeft() + textWidth (noteLabel) + (showsFlat() ? 17 : 2);
    octaveLabel.setBounds (x, noteLabel.getY() + 10, 20, 30);
}

//==============================================================================
void TunerComponent::paint (juce::Graphics& g)
{
    const auto colour = statusColour();

    if (showsFlat())
    {
        // Measured from the note label's text in the same way as placeOctaveLabel(), so the sign
        // and the octave move together.
        const float d = (float) (noteLabel.getX() + 3 + noteLabel.getBorderSize().getLeft() + textWidth (noteLabel));
        const float e = (float) (noteLabel.getY() + 7);
        juce::Path flat;
        flat.startNewSubPath (d, e);
        flat.lineTo (d, e + 26.0f);
        // A second stroke for the bowl, which leaves the stem 15 px down and meets its foot again.
        flat.startNewSubPath (d, e + 15.0f);
        flat.cubicTo (d + 11.0f, e + 8.0f, d + 13.0f, e + 20.0f, d, e + 26.0f);
        g.setColour (colour);
        g.strokePath (flat, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The meter has no area before the first layout or in a narrow panel, and is then left out
    // together with its captions.
    if (! meter.isEmpty())
    {
        const auto m = meter.toFloat();
        g.setColour (Palette::panel);
        g.fillRoundedRectangle (m, 4.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (m.getX() + 0.5f, m.getY() + 0.5f, m.getWidth() - 1.0f, m.getHeight() - 1.0f, 4.0f, 1.0f);

        const float middle = m.getCentreY();
        // Maps 0..1 to the meter's width less 5 px at each end, which keeps the 6 px wide needle
        // inside the frame at full deflection.
        auto positionOf = [&] (float fraction) { return m.getX() + 5.0f + (m.getWidth() - 10.0f) * fraction; };

        // The scale runs from -50 to +50 cents, so the 21 marks are 5 cents apart. Index 10 is the
        // centre, and every fifth mark, 25 cents apart, is longer.
        for (int i = 0; i <= 20; ++i)
        {
            const float x = positionOf ((float) i / 20.0f);
            const bool centre = i == 10;
            const float length = centre ? 26.0f : (i % 5 == 0 ? 16.0f : 9.0f);
            const float thickness = centre ? 1.5f : 1.0f;
            g.setColour (Palette::textSecondary.withAlpha (centre ? 0.9f : 0.4f));
            g.fillRect (x - thickness * 0.5f, middle - length * 0.5f, thickness, length);
        }

        if (hasPitch)
        {
            // Readings beyond the scale hold the needle at its end. A value of +10 cents gives (10
            // + 50) / 100 = 0.6 of the way across.
            const float cents = juce::jlimit (-50.0f, 50.0f, smoothedCents);
            const float x = positionOf ((cents + 50.0f) / 100.0f);
            // The colour follows the raw reading, so it can turn green while the smoothed needle
            // is still gliding to the middle.
            g.setColour (inTune ? Palette::green : Palette::yellow);
            g.fillRoundedRectangle (x - 3.0f, m.getY() + 2.0f, 6.0f, m.getHeight() - 4.0f, 3.0f);
        }

        const juce::Rectangle<float> ends (m.getX(), m.getBottom() + 5.0f, m.getWidth(), 16.0f);
        g.setFont (headingFont (9.5f, juce::Font::bold));
        g.setColour (Palette::textSecondary);
        g.drawText ("FLAT", ends, juce::Justification::centredLeft, false);
        g.drawText ("SHARP", ends, juce::Justification::centredRight, false);
    }

    const auto status = statusLabel.getBounds();
    // The status text is right-aligned, so its left edge has to be worked out from its width. The
    // 6 px dot goes 9 px before that edge and moves as the wording changes.
    const int statusTextLeft = status.getRight() - statusLabel.getBorderSize().getRight() - textWidth (statusLabel);
    g.setColour (colour);
    g.fillEllipse ((float) statusTextLeft - 9.0f - 6.0f, (float) status.getCentreY() - 3.0f, 6.0f, 6.0f);

    if (expanded)
    {
        g.setColour (Palette::outline);
        // These lines lie in the middle of the 8 px gaps that resized() leaves at 96..104 and
        // 164..172. They have to move with the row heights there.
        g.fillRect (0, 100, getWidth(), 1);
        g.fillRect (0, 168, getWidth(), 1);
    }
}

void TunerComponent::resized()
{
    auto area = getLocalBounds();
    const int W = area.getWidth();

    auto header = area.removeFromTop (24);
    title.setBounds (header.removeFromLeft (juce::jmin (W, textWidth (title) + 10)));
    expandButton.setBounds (header.removeFromLeft (18).withSizeKeepingCentre (18, 18));
    muteButton.setBounds (header.removeFromRight (24).withSizeKeepingCentre (24, 24));
    header.removeFromRight (12);
    // The notice gets whatever width is left between the expand button and the mute button.
    calibrationNotice.setBounds (header);

    area.removeFromTop (8);
    mainRow = area.removeFromTop (64);
    const int x = mainRow.getX(), top = mainRow.getY();
    // The left column is 84 px wide, or the whole width if the panel is narrower.
    const int t = juce::jmin (W, 84);
    noteLabel.setBounds (x + 6, top, 64, 42);
    centsLabel.setBounds (x + 6, top + 42, t, 22);
    const int u = juce::jmax (0, W - t - 18);
    const int statusWidth = juce::jmin (u, 100);
    statusLabel.setBounds (x + W - statusWidth, top + 10, statusWidth, 26);
    const int meterLeft = x + t + 18;
    // The meter fills the space between the left column and the status, 18 px clear of each. At a
    // width of 400 it starts at 102 and the status at 300, which leaves 300 - 18 - 102 = 180 px.
    // At 220 px or less nothing is left and the meter is empty.
    meter = { meterLeft, top + 10, juce::jmax (0, statusLabel.getX() - 18 - meterLeft), 26 };
    // Needs the note label's new bounds, so it has to come after they are set.
    placeOctaveLabel();

    // The hidden controls keep their old bounds; setExpanded() runs this method again when they
    // are shown.
    if (! expanded)
        return;

    area.removeFromTop (8);
    auto calibration = area.removeFromTop (60);
    {
        auto row = calibration;
        // The offset of 20 px equals the 16 px caption and 4 px gap of the groups beside it, so
        // that this text and the reset button line up with the value row.
        calibrationCaption.setBounds (row.removeFromLeft (juce::jmin (112, row.getWidth())).withY (row.getY() + 20).withHeight (32));
        resetButton.setBounds (row.removeFromRight (64).withY (row.getY() + 20).withHeight (32));
        row.removeFromLeft (12);
        row.removeFromRight (16);
        // The two groups share the remaining width with 24 px between them, up to 176 px each. A
        // width of 600 leaves 396 px, so (396 - 24) / 2 = 186 is capped to 176; a width of 400
        // leaves 196 px and gives 86.
        const int groupWidth = juce::jmax (0, juce::jmin ((row.getWidth() - 24) / 2, 176));

        auto placeGroup = [&] (juce::Rectangle<int> group, juce::Label& caption, juce::TextButton& down,
                               juce::Label& value, juce::TextButton& up) {
            caption.setBounds (group.removeFromTop (16));
            group.removeFromTop (4);
            auto line = group.removeFromTop (32);
            // Both buttons keep 28 px at the ends and the value gets the middle: 112 px in a full
            // group of 176, after 4 px of space on each side.
            down.setBounds (line.removeFromLeft (28));
            up.setBounds (line.removeFromRight (28));
            value.setBounds (line.reduced (4, 0));
        };

        placeGroup (row.removeFromLeft (groupWidth), referenceCaption, referenceDown, referenceValue, referenceUp);
        row.removeFromLeft (24);
        placeGroup (row.removeFromLeft (groupWidth), offsetCaption, offsetDown, offsetValue, offsetUp);
    }

    area.removeFromTop (8);
    auto tone = area.removeFromTop (60).withTrimmedTop (12).withHeight (32);
    // Hands out the next piece from the left, never more than is left. The whole row needs 526 px;
    // in a narrower panel the rightmost controls shrink first, down to zero width. Calls whose
    // result is not used are the gaps.
    auto take = [&tone] (int width) { return tone.removeFromLeft (juce::jmax (0, juce::jmin (width, tone.getWidth()))); };
    toneCaption.setBounds (take (112));
    take (12);
    tuningBox.setBounds (take (136));
    take (14);
    auto stepper = take (128);
    // The stepper has the same form as the calibration groups: a 28 px button at each end and the
    // note between them.
    previousNote.setBounds (stepper.removeFromLeft (28));
    nextNote.setBounds (stepper.removeFromRight (28));
    droneNoteLabel.setBounds (stepper.reduced (4, 0));
    take (14);
    toneButton.setBounds (take (32));
    take (6);
    playToneCaption.setBounds (take (72));
}
