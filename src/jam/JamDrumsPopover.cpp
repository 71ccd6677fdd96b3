/*
 * Lays out three labelled rows around controls that it borrows by making them its own children.
 * They return to the owner through giveBack(), either called early or from the destructor, which
 * then also runs the closed callback.
 */
#include "jam/JamDrumsPopover.h"
#include "jam/JamControlLook.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

JamDrumsPopover::JamDrumsPopover (JamDrumControls& c, juce::Component& o, std::function<void()> closed)
    : controls (c), owner (o), onClosed (std::move (closed))
{
    caption.setText ("DRUMS", juce::dontSendNotification);
    caption.setFont (headingFont (10.5f, juce::Font::bold));
    caption.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (caption);

    for (auto [label, text] : { std::pair { &kitLabel, "Kit" }, { &levelLabel, "Level" }, { &fillsLabel, "Fills" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (uiFont (14.0f));
        label->setColour (juce::Label::textColourId, Palette::textPrimary);
        addAndMakeVisible (label);
    }

    for (auto* control : controls.all())
        addAndMakeVisible (control);

    // Comes last because setting the size triggers resized(), which places the labels and the
    // borrowed controls.
    setSize (280, 158);
}

JamDrumsPopover::~JamDrumsPopover()
{
    // After ownerGone() neither the owner nor the callback is touched.
    if (! gone)
    {
        giveBack();

        if (onClosed != nullptr)
            onClosed();
    }
}

void JamDrumsPopover::giveBack()
{
    // Makes a second call harmless, so an early return of the controls is not repeated by the
    // destructor.
    if (givenBack)
        return;

    givenBack = true;

    for (auto* control : controls.all())
    {
        // The empty bounds keep the controls from showing in the owner, since addChildComponent()
        // does not change their visibility.
        control->setBounds ({});
        owner.addChildComponent (control);
    }
}

void JamDrumsPopover::resized()
{
    caption.setBounds (12, 8, getWidth() - 24, 22);
    auto rows = getLocalBounds().reduced (12, 0).withTrimmedTop (34);
    // At 158 high, 124 remain below the caption; a third is 41, so the limit of 40 applies.
    const auto rowHeight = juce::jmin (40, rows.getHeight() / 3);

    // Each call takes the next row off the top, so the order of calls is the order on screen. Of
    // the 256 wide row the label takes 96 and 160 are left for the control.
    auto row = [&] (juce::Label& label)
    {
        auto r = rows.removeFromTop (rowHeight);
        label.setBounds (r.removeFromLeft (juce::jmin (96, r.getWidth())));
        return r;
    };

    auto kit = row (kitLabel);
    controls.kitChooser.setBounds (kit.withSizeKeepingCentre (kit.getWidth(), 28));

    auto level = row (levelLabel);
    const auto knob = juce::jmin (38, level.getHeight());
    controls.kitLevel.setBounds (level.getX() + 1, level.getCentreY() - knob / 2, knob, knob);

    auto fills = row (fillsLabel);
    controls.fills.setBounds (fills.getX() + 2, fills.getCentreY() - 11, 40, 22);
}
