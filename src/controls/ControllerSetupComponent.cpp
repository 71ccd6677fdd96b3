/*
 * Walks a table of actions one at a time, starts a MIDI learn for the current one and polls at 15
 * Hz until the manager reports that the learn has ended. A finished learn passes from
 * timerCallback() through stepLearned() to advanceStep(), and after a short pause showStep()
 * starts the next. Because currentStep says which action a learn belongs to, the buttons end the
 * running learn before they move it. The list is painted from the manager's current mappings
 * rather than from a copy, and the destructor takes the recorded changes back unless done() ran
 * first.
 */
#include "controls/ControllerSetupComponent.h"
#include "controls/MidiDeviceWorker.h"
#include "controls/MidiManager.h"
#include "controls/ShortcutManager.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace
{
    using SM = ShortcutManager;

    constexpr int stepHeight = 30, pauseMs = 400, controlSetStep = 7;

    MidiControl::Command shortcutFor (int action)
    {
        MidiControl::Command command;
        command.action = action;
        return command;
    }
}

// The order here is the order of asking, and an index into this table is also the index into
// skipped. A set of 1 or 2 files the mapping under that control set; 0 is for the switch that
// changes sets, which has to work in both. That step stands before those of set 2 because they
// count as a second set only once such a switch exists.
const std::array<ControllerSetupComponent::Step, ControllerSetupComponent::numSteps> ControllerSetupComponent::steps { {
    { SM::sceneA, 1, "Press the switch for Scene A (on an FBV: A)" },
    { SM::sceneB, 1, "Press the switch for Scene B (on an FBV: B)" },
    { SM::sceneC, 1, "Press the switch for Scene C (on an FBV: C)" },
    { SM::sceneD, 1, "Press the switch for Scene D (on an FBV: D)" },
    { SM::tapTempo, 1, "Press the switch for Tap tempo (on an FBV: TAP)" },
    { SM::previousPreset, 1, "Press the switch for Previous preset (on an FBV: down)" },
    { SM::nextPreset, 1, "Press the switch for Next preset (on an FBV: up)" },
    { SM::switchControlSet, 0, "Press a switch for a second set of controls, or turn on HOLD and hold one for 2 s. SKIP for one set." },
    { SM::play, 2, "Press the switch for Play / pause (on an FBV: A)" },
    { SM::stop, 2, "Press the switch for Stop (on an FBV: B)" },
    { SM::record, 2, "Press the switch for Record (on an FBV: C)" },
    { SM::loop, 2, "Press the switch for Loop on/off (on an FBV: D)" },
    { SM::undoLoop, 2, "Press the switch for Undo overdub (on an FBV: TAP)" },
} };

ControllerSetupComponent::ControllerSetupComponent (MidiManager& manager, const juce::String& id, const juce::String& deviceName)
    : midi (manager), deviceId (id), baseName (MidiDeviceWorker::baseDeviceName (deviceName))
{
    const auto displayName = MidiDeviceWorker::displayDeviceName (deviceName);

    title.setText ("SET UP " + displayName.toUpperCase(), juce::dontSendNotification);
    ControlStyles::label (title, headingFont (16.0f, juce::Font::bold), Palette::textPrimary, juce::Justification::centredLeft);
    title.setMinimumHorizontalScale (0.7f);

    help.setText ("Press each switch on your controller when it is asked for. SKIP the ones you don't have. Change any of "
                  "them later in Keyboard & MIDI.\n"
                  + juce::String (displayName.contains ("FBV")
                                      ? "Line 6 FBV: in the Line 6 FBV Control app, set each switch to Single or Momentary. "
                                        "In Toggle mode a switch only works every other press."
                                      : "If your controller has its own editor app, set its switches to send one message per "
                                        "press (Single or Momentary, not Toggle)."),
                  juce::dontSendNotification);
    ControlStyles::label (help, uiFont (12.0f), Palette::textSecondary, juce::Justification::topLeft);
    ControlStyles::label (prompt, semiBoldFont (15.0f), Palette::accent, juce::Justification::centredLeft);
    ControlStyles::label (status, uiFont (12.0f), Palette::textSecondary, juce::Justification::centredLeft);

    for (auto* b : { &backButton, &skipButton, &doneButton, &holdButton })
    {
        ControlStyles::headerButton (*b);
        addAndMakeVisible (*b);
    }

    skipButton.setTooltip ("This controller has no switch for it");
    holdButton.setClickingTogglesState (true);
    holdButton.setTooltip ("Hold a switch for 2 s to change sets (its tap keeps its own action). The switch must be "
                           "Momentary: CC 127 when pressed, 0 when released.");
    holdButton.setVisible (false);

    backButton.onClick = [this] { back(); };
    skipButton.onClick = [this] { skip(); };
    doneButton.onClick = [this] { done(); };
    holdButton.onClick = [this] { holdClicked(); };

    for (auto* c : std::initializer_list<juce::Component*> { &title, &help, &prompt, &status })
        addAndMakeVisible (c);

    // Every port of this controller answers while the wizard runs; the
    // device itself keeps the role.
    for (const auto& d : midi.getDevices())
        if (! d.host && (d.id == deviceId || MidiDeviceWorker::baseDeviceName (d.name) == baseName))
        {
            // Only ports whose Host role was off reach this point, so hostsGiven never names one
            // that was on already, and undoing cannot turn that one off. The plugin flag is passed
            // back as it was, since setDeviceRoles() takes both roles together.
            hostsGiven.add (d.id);

            if (d.id == deviceId)
            {
                midi.setDeviceRoles (d.id, true, d.plugin);
            }
            else
            {
                midi.setTemporaryHost (d.id, true);
                temporaryHosts.add (d.id);
            }
        }

    // Besides the 13 rows of 30 pixels, resized() needs 240 pixels for margins, texts and buttons,
    // so the 266 leave the list 26 to spare.
    setSize (460, numSteps * stepHeight + 266);
    // Comes last because its callback can start a learn, which needs the labels filled and the
    // Host roles given.
    showingWatch = std::make_unique<ShowingWatch> (*this, [this] (bool showing) { showingChanged (showing); });
}

ControllerSetupComponent::~ControllerSetupComponent()
{
    // The watch goes first so that its callback cannot start the timer or a learn again during the
    // teardown.
    showingWatch.reset();
    stopTimer();
    endLearn();

    if (finished)
        return;

    // Only what the wizard did goes: its learns, and the roles it gave to
    // ports that no mapping uses now (one learned elsewhere meanwhile keeps its port).
    midi.undoLearnedChanges (learnedChanges);
    // hostsGiven also holds the device itself, which temporaryHosts leaves out, so that role can
    // go too. The undo has to come before this, because restoreTemporaryHosts() decides by the
    // mappings that are left.
    temporaryHosts = hostsGiven;
    restoreTemporaryHosts();
}

//==============================================================================
void ControllerSetupComponent::visibilityChanged()
{
    // The pointer is null until the constructor's last line and again once the destructor has
    // begun.
    if (showingWatch != nullptr)
        showingWatch->check();
}

// Hiding suspends the wizard without ending it: currentStep, skipped and learnedChanges stay, and
// showing it again asks for the same step.
void ControllerSetupComponent::showingChanged (bool showing)
{
    if (showing)
    {
        showStep();
        startTimerHz (15);
        return;
    }

    stopTimer();
    endLearn();
    midi.collapseControlSets();
}

// Without a set switch the second set could not be reached, so its steps fall back to 0, which
// means both sets. The answer can change during a run: Play is learned into set 2 if the switch
// step got a mapping, and into 0 if it was skipped and none existed.
int ControllerSetupComponent::effectiveSet (int step) const
{
    const auto set = steps[(size_t) step].set;
    return set == 2 && ! midi.hasControlSetSwitch() ? 0 : set;
}

// Returns a pointer into the vector passed in, so the caller has to keep that vector alive and
// unchanged while using it. A mapping with set 0 fits any step, and a step whose effective set is
// 0 accepts a mapping from any set; otherwise the two sets must be equal. Null means the step has
// no switch.
const MidiControl::Mapping* ControllerSetupComponent::findStepMapping (const std::vector<MidiControl::Mapping>& mappings,
                                                                     int step) const
{
    const auto command = shortcutFor (steps[(size_t) step].action);
    const auto set = effectiveSet (step);

    for (const auto& m : mappings)
        if (m.command == command && (set == 0 || m.set == 0 || m.set == set))
            return &m;

    return nullptr;
}

juce::String ControllerSetupComponent::stepMappingText (int step) const
{
    const auto mappings = midi.getMappings();

    if (const auto* m = findStepMapping (mappings, step))
        return MidiControl::describeSource (*m) + (m->isHold() ? " (hold)" : "");

    return {};
}

// The flag limits the cancel to a learn started by showStep(), so calling this with none running
// does nothing. Clearing it also stops timerCallback() from taking the cancelled learn for a
// finished one.
void ControllerSetupComponent::endLearn()
{
    if (learningActive)
        midi.cancelLearn();

    learningActive = false;
}

// Brings the prompt, the buttons and the learn in line with currentStep. Callers that change the
// step or the trigger call endLearn() first. Past the last step it starts no learn, and BACK stays
// enabled so the last answer can be redone.
void ControllerSetupComponent::showStep()
{
    if (currentStep >= numSteps)
    {
        prompt.setText ("All set. Click DONE.", juce::dontSendNotification);
        holdButton.setVisible (false);
        skipButton.setEnabled (false);
        backButton.setEnabled (true);
        repaint();
        return;
    }

    const auto& step = steps[(size_t) currentStep];
    skipButton.setEnabled (true);
    backButton.setEnabled (currentStep > 0);
    holdButton.setVisible (step.set == 0);
    prompt.setText ((step.set == 2 && midi.hasControlSetSwitch() ? "Set 2: " : "") + juce::String (step.prompt),
                    juce::dontSendNotification);

    // Only the set switch may be a hold, so HOLD left on does not affect the other steps. The
    // number returned is kept to fetch this learn's change later.
    if (step.set == 0 && holdButton.getToggleState())
        learnNumber = midi.beginLearn (shortcutFor (step.action), MidiControl::hold, false, 0);
    else
        learnNumber = midi.beginLearn (shortcutFor (step.action), MidiControl::press, true, effectiveSet (currentStep));

    learningActive = true;
    repaint();
}

void ControllerSetupComponent::timerCallback()
{
    // Zero means no pause. No learn runs meanwhile, so a message that a switch sends on release,
    // right after its press, is not learned for the next step. At 15 Hz the 400 ms end on the next
    // tick, up to about 67 ms late.
    if (pauseUntilMs != 0)
    {
        if (juce::Time::getMillisecondCounter() >= pauseUntilMs)
        {
            pauseUntilMs = 0;
            showStep();
        }

        return;
    }

    // The wizard still expects a learn but the manager has none, so it was completed or was
    // cancelled elsewhere; stepLearned() tells the two apart by looking for a mapping.
    if (learningActive && ! midi.isLearning())
    {
        learningActive = false;

        // Only a learn of the wizard's own is the wizard's to take back.
        MidiControl::LearnedChange change;

        // The exchange clears the number, so one learn cannot be recorded twice.
        if (midi.getLearnedChange (std::exchange (learnNumber, 0), change))
        {
            learnedChanges.push_back (change);

            // A port that got a switch keeps its Host role.
            if (temporaryHosts.contains (change.added.device))
                midi.keepHost (change.added.device);
        }

        stepLearned();
    }
}

// Both messages are worked out before advanceStep(), since they need currentStep to be the step
// just learned.
void ControllerSetupComponent::stepLearned()
{
    const auto mappings = midi.getMappings();
    const auto* learned = findStepMapping (mappings, currentStep);

    // Cancelled elsewhere: ask again.
    if (learned == nullptr)
    {
        showStep();
        return;
    }

    const auto label = SM::getActionLabel (steps[(size_t) currentStep].action);
    juce::String text;

    // An earlier step that was not skipped and now has no mapping lost its switch to this one. If
    // Scene A and then Scene B are given the same switch, Scene A comes up empty here and is
    // named. With several such steps the last one is named.
    for (int i = 0; i < currentStep; ++i)
        if (! skipped[(size_t) i] && findStepMapping (mappings, i) == nullptr)
            text = "That switch was " + SM::getActionLabel (steps[(size_t) i].action) + "; it is " + label + " now.";

    juce::String learnedName = learned->device;

    for (const auto& d : midi.getDevices())
        if (d.id == learned->device)
            learnedName = d.name;

    // Comparing base names lets a sibling port of the same controller pass without this message,
    // which replaces the one above.
    if (learned->device != deviceId && MidiDeviceWorker::baseDeviceName (learnedName) != baseName)
        text = "That came from another MIDI device; it is assigned anyway.";

    advanceStep (true);
    // An empty text matters too: it clears the message of the step before.
    status.setText (text, juce::dontSendNotification);
}

void ControllerSetupComponent::advanceStep (bool gotIt)
{
    endLearn();
    ++currentStep;

    if (gotIt && currentStep < numSteps)
    {
        // The counter wraps after about 49 days, and a sum of exactly 0 would read as no pause,
        // hence the minimum of 1.
        pauseUntilMs = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter() + (juce::uint32) pauseMs);
        holdButton.setVisible (false);
        prompt.setText ("Got it.", juce::dontSendNotification);
        repaint();
        return;
    }

    pauseUntilMs = 0;
    showStep();
}

// A mapping the action already had is left alone; the row just reads Skipped. During the pause
// currentStep has already moved on, so this skips the step about to be asked for.
void ControllerSetupComponent::skip()
{
    if (currentStep >= numSteps)
        return;

    status.setText ({}, juce::dontSendNotification);
    skipped[(size_t) currentStep] = true;
    endLearn();
    ++currentStep;
    pauseUntilMs = 0;
    showStep();
}

// Pressed during the pause, this returns to the step just learned: after step 3 currentStep is 4,
// and it becomes 3 again. The old mapping stays until a new learn replaces it, and the skipped
// mark is cleared so the row shows its real state.
void ControllerSetupComponent::back()
{
    if (currentStep == 0)
        return;

    endLearn();
    pauseUntilMs = 0;
    status.setText ({}, juce::dontSendNotification);
    --currentStep;
    skipped[(size_t) currentStep] = false;
    showStep();
}

void ControllerSetupComponent::holdClicked()
{
    holdButton.getProperties().set (StyleProperty::glow, holdButton.getToggleState());
    holdButton.repaint();

    // The trigger is fixed when a learn begins, so the running one has to be restarted to pick up
    // the new state of HOLD. During a pause there is none, and showStep() reads the button when it
    // comes.
    if (currentStep < numSteps && steps[(size_t) currentStep].set == 0 && pauseUntilMs == 0)
    {
        endLearn();
        showStep();
    }
}

void ControllerSetupComponent::done()
{
    if (finished)
        return;

    endLearn();
    stopTimer();
    midi.collapseControlSets();
    midi.setControlSet (1);
    restoreTemporaryHosts();
    // Set before onDone so that the destructor keeps the switches if the callback leads to the
    // wizard being deleted. For the same reason nothing touches a member after the call.
    finished = true;

    if (onDone != nullptr)
        onDone();
}

// Settles the role of each listed port by whether a mapping names it now. A used port keeps Host;
// an unused one loses it by the way it was given, temporary or lasting, and one that is no longer
// Host is left alone.
void ControllerSetupComponent::restoreTemporaryHosts()
{
    const auto mappings = midi.getMappings();

    for (const auto& id : temporaryHosts)
    {
        const auto used = std::any_of (mappings.begin(), mappings.end(),
                                       [&] (const MidiControl::Mapping& m) { return m.device == id; });

        if (used)
            midi.keepHost (id);
        else
            for (const auto& d : midi.getDevices())
                if (d.id == id && d.host)
                    d.temporaryHost ? midi.setTemporaryHost (id, false) : midi.setDeviceRoles (id, false, d.plugin);
    }

    temporaryHosts.clear();
}

//==============================================================================
void ControllerSetupComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);

    const auto hasSwitch = midi.hasControlSetSwitch();
    // Read once for the whole list, and kept in a local because findStepMapping() returns pointers
    // into it.
    const auto mappings = midi.getMappings();
    auto area = listArea;

    for (int i = 0; i < numSteps && ! area.isEmpty(); ++i)
    {
        const auto row = area.removeFromTop (stepHeight).toFloat();
        const auto& step = steps[(size_t) i];

        if (i == currentStep)
        {
            g.setColour (Palette::panel);
            g.fillRoundedRectangle (row.getX(), row.getY() + 1.0f, row.getWidth(), row.getHeight() - 2.0f, 5.0f);
            g.setColour (Palette::accent.withAlpha (0.8f));
            g.drawRoundedRectangle (row.getX() + 0.5f, row.getY() + 1.5f, row.getWidth() - 1.0f, row.getHeight() - 3.0f, 5.0f, 1.2f);
        }

        const auto text = row.toNearestInt().withTrimmedLeft (10).withTrimmedRight (10);
        auto label = SM::getActionLabel (step.action);

        if (hasSwitch && step.set != 0)
            label << "  (set " << step.set << ")";

        g.setFont (semiBoldFont (12.0f));
        g.setColour (Palette::textPrimary);
        g.drawText (label, text, juce::Justification::centredLeft, true);

        juce::String right;
        auto colour = Palette::textSecondary;
        const auto* mapping = findStepMapping (mappings, i);

        // The order of these tests decides what a row says: the current step hides its old
        // mapping, and Skipped wins over a mapping from before. A later step with no mapping stays
        // blank, since it has not been asked for yet.
        if (i == currentStep)
        {
            right = "Press a switch...";
            colour = Palette::accent;
        }
        else if (skipped[(size_t) i])
        {
            right = "Skipped";
        }
        else if (mapping != nullptr)
        {
            right = MidiControl::describeSource (*mapping) + (mapping->isHold() ? " (hold)" : "");
            colour = Palette::textPrimary;
        }
        else if (i < currentStep)
        {
            right = "Unassigned";
        }

        g.setColour (colour);
        g.drawText (right, text, juce::Justification::centredRight, true);
    }
}

void ControllerSetupComponent::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    help.setBounds (area.removeFromTop (64));
    area.removeFromTop (8);
    auto promptRow = area.removeFromTop (40);
    holdButton.setBounds (promptRow.removeFromRight (70).withSizeKeepingCentre (70, 28));
    prompt.setBounds (promptRow);
    area.removeFromTop (8);

    auto buttons = area.removeFromBottom (32);
    // The 48 are the two side margins of 16 and the two gaps of 8. At 460 wide each button gets
    // 137, and DONE takes the remaining 138.
    const auto each = (getWidth() - 48) / 3;
    backButton.setBounds (buttons.removeFromLeft (each));
    buttons.removeFromLeft (8);
    skipButton.setBounds (buttons.removeFromLeft (each));
    buttons.removeFromLeft (8);
    doneButton.setBounds (buttons);
    area.removeFromBottom (6);
    status.setBounds (area.removeFromBottom (20));
    listArea = area;
}
