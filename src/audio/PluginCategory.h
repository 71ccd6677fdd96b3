#pragma once

// The kinds of device a chain slot can be marked as (amp, cabinet, pedal,
// reverb...), each with a one-colour vector icon. The player picks the
// category by hand; a slot keeps only the id.

#include <juce_graphics/juce_graphics.h>
#include <vector>

struct PluginCategory
{
    juce::String id;
    juce::String label;
};

// One filled outline of an icon, drawn with the icon's colour times opacity.
struct PluginCategoryIconElement
{
    juce::Path outline;
    float opacity = 1.0f;
};

// The 15 categories in menu order.
const std::vector<PluginCategory>& getPluginCategories();

// Whether the id (compared exactly) names a category. Empty ids do not.
bool isKnownPluginCategory (const juce::String& id);

// The icon's elements, built on first use and kept for the run; empty for an
// unknown id. Message thread only.
const std::vector<PluginCategoryIconElement>& getPluginCategoryIconPaths (const juce::String& id);

// Draws the icon fitted into the area and centred in it; nothing for an
// unknown id or an empty area.
void drawPluginCategoryIcon (juce::Graphics& g, const juce::String& id,
                             juce::Rectangle<float> area, juce::Colour colour);

// A size x size image of the icon with about a pixel of margin, or a null
// image for an unknown id or a size below 1.
juce::Image renderPluginCategoryIcon (const juce::String& id, juce::Colour colour, int size);
