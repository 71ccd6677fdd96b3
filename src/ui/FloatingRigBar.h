#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

// The small always-on-top bar that stays on the desktop while the main window
// is minimised: the loaded preset's name, which opens the preset menu, and
// the scene buttons, mirrored from the main view ten times a second while it
// shows. It never takes the keyboard focus; it is dragged by its grip or its
// background and kept at least 80 px across and 54 px down on screen.
//
// The main window creates it on the first minimise, shows it on every
// minimise and hides it on restore; the close button hides it until the next
// minimise, which shows it where the player left it. Clicks go to the main
// component, and nothing happens once that is gone. Message thread only.
class FloatingRigBar : public juce::Component,
                       private juce::Timer
{
public:
    explicit FloatingRigBar (MainComponent&);
    ~FloatingRigBar() override;

    // Mirrors the main view, places the bar on the first showing and shows it.
    void show();
    // Copies the preset name and the scene buttons from the main view.
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    void close();

    juce::Component::SafePointer<MainComponent> mainComponent;
    juce::Component dragArea;
    juce::TextButton presetButton;
    juce::TextButton sceneButtons[4];
    juce::TextButton closeButton { "x" };
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool placed = false;

    friend class FloatingRigBarInspector;   // tests look at the controls in place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingRigBar)
};
