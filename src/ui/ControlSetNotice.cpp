/*
 * Shows a short-lived bubble naming the control set beside a target component, reusing one bubble
 * that joins the parent on first use.
 */
#include "ui/ControlSetNotice.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

ControlSetNotice::ControlSetNotice (juce::Component& p) : parent (p)
{
    bubble.setColour (juce::BubbleComponent::backgroundColourId, Palette::window);
    bubble.setColour (juce::BubbleComponent::outlineColourId, Palette::accent);
}

ControlSetNotice::~ControlSetNotice()
{
    // The bubble has no parent if show never ran.
    if (bubble.getParentComponent() == &parent)
        parent.removeChildComponent (&bubble);
}

void ControlSetNotice::show (int set, juce::Component& target)
{
    text = "Control set " + juce::String (set);

    juce::AttributedString message;
    message.setJustification (juce::Justification::centredLeft);
    message.setWordWrap (juce::AttributedString::byWord);
    message.append (text, uiFont (14.0f, juce::Font::bold), Palette::textPrimary);

    if (bubble.getParentComponent() == nullptr)
        parent.addChildComponent (bubble);

    bubble.toFront (false);
    // The last argument stops the bubble from deleting itself after use, which a member must not
    // do; true lets a mouse click dismiss it early.
    bubble.showAt (&target, message, shownForMs, true, false);
}
