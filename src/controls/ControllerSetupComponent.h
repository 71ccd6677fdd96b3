#pragma once

#include "controls/MidiControl.h"
#include "ui/ShowingWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>
#include "platform/Hook.h"

class MidiManager;

// The footswitch set-up wizard: it asks for one switch per action in a fixed
// order (scenes, tap tempo, presets, then optionally a control-set switch and
// a second set with the transport), learns each through MIDI learn, shows
// what every step got, and can be walked back and skipped through.
//
// Each switch it learns is saved at once, like any other learn, so nothing is
// lost if the program stops meanwhile; the Host role it gives the device's
// other ports lasts for the run only until one of them gets a switch. DONE
// keeps the learned switches (collapsing the sets when no set switch was
// learned), turns the Host role off again on the other ports that got no
// switch, and calls onDone. Going without DONE takes back only what the
// wizard did: its own learns, one by one, and the roles it gave; mappings
// learned elsewhere meanwhile (on the KEYBOARD & MIDI page) stay.
// Message thread only.
class ControllerSetupComponent : public juce::Component,
                                 private juce::Timer
{
public:
    struct Step
    {
        int action;
        int set;
        const char* prompt;
    };

    static constexpr int numSteps = 13;
    static const std::array<Step, numSteps> steps;

    ControllerSetupComponent (MidiManager&, const juce::String& deviceId, const juce::String& deviceName);
    ~ControllerSetupComponent() override;

    Hook<void()> onDone;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    void showingChanged (bool showing);

    int effectiveSet (int step) const;
    juce::String stepMappingText (int step) const;
    const MidiControl::Mapping* findStepMapping (const std::vector<MidiControl::Mapping>&, int step) const;
    void showStep();
    void stepLearned();
    void advanceStep (bool gotIt);
    void endLearn();
    void skip();
    void back();
    void holdClicked();
    void done();
    void restoreTemporaryHosts();

    MidiManager& midi;
    const juce::String deviceId, baseName;
    juce::StringArray temporaryHosts;   // the other ports given Host, until DONE
    std::array<bool, numSteps> skipped {};
    int currentStep = 0;
    bool learningActive = false, finished = false;
    juce::uint32 pauseUntilMs = 0;

    // What the wizard did, taken back when it goes without DONE: the ports
    // it gave Host, and what each of its learns changed, oldest first.
    juce::StringArray hostsGiven;
    std::vector<MidiControl::LearnedChange> learnedChanges;
    int learnNumber = 0;

    juce::Label title, help, prompt, status;
    juce::TextButton backButton { "BACK" }, skipButton { "SKIP" }, doneButton { "DONE" }, holdButton { "HOLD" };
    juce::Rectangle<int> listArea;
    std::unique_ptr<ShowingWatch> showingWatch;

    friend class ControllerSetupInspector;   // tests look at the steps in place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerSetupComponent)
};
