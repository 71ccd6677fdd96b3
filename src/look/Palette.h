/*
 * Defines colours as inline constants, so files that include them share one object for each.
 * Values are written as alpha, red, green and blue, two hex digits apiece, and alpha is ff
 * throughout, which makes them opaque.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The named colours of the dark theme, shared by every window.
namespace Palette
{
    inline const juce::Colour accent        { 0xff39b3e6 };
    inline const juce::Colour darkest       { 0xff0a0e14 };
    inline const juce::Colour window        { 0xff121821 };
    inline const juce::Colour panel         { 0xff18202b };
    inline const juce::Colour outline       { 0xff212a36 };
    inline const juce::Colour textPrimary   { 0xffebe8e2 };
    inline const juce::Colour textSecondary { 0xff7f8995 };
    inline const juce::Colour green         { 0xff5ecf8a };
    inline const juce::Colour yellow        { 0xffe6c35c };
    inline const juce::Colour orange        { 0xffee8550 };
    inline const juce::Colour red           { 0xffe5484d };
    inline const juce::Colour sceneA        { 0xff3d9be9 };
    // Equal to green but a constant of its own, so changing one leaves the other as it was.
    inline const juce::Colour sceneB        { 0xff5ecf8a };
    inline const juce::Colour sceneC        { 0xffe8a54b };
    inline const juce::Colour sceneD        { 0xffc47be0 };
    inline const juce::Colour titleBar      { 0xff0d1014 };
    inline const juce::Colour recordRed     { 0xffe25555 };
    inline const juce::Colour closeRed      { 0xffc42b1c };
}
