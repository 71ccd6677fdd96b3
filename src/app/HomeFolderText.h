#pragma once

#include <juce_core/juce_core.h>

// Hides the user's home folder in texts that end up in logs and reports, in
// both deliverables. Replaces every whole-path occurrence of homePath in text
// by "~", as Linux writes the home folder ("~/Documents/Tonmarr"): only where
// the home path is followed by a separator, a quote, white space or the end.
// Paths compare case-sensitively, as Linux does; an empty or root home leaves
// the text unchanged.
juce::String replaceHomeFolder (const juce::String& text, const juce::String& homePath);

// What stands for the home folder in those texts.
extern const char* const homeFolderMark;
