#pragma once

#include "practice/PracticeComponent.h"
#include "platform/Hook.h"

// The song's progress stars, 0..5; the song list rows draw the same stars.
class PracticeComponent::StarRating : public juce::Component, public juce::SettableTooltipClient
{
public:
    StarRating();
    void setRating (int value, bool notify);
    int getRating() const noexcept   { return rating; }
    Hook<void (int)> onChange;

    // Five stars side by side; the first count filled.
    static void drawStars (juce::Graphics&, juce::Rectangle<float> area, int count);

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    int rating = 0;
};
