#pragma once

#include <juce_graphics/juce_graphics.h>

// Our own outlines for the icon-font glyphs the program shows ("Segoe MDL2
// Assets" and "Segoe Fluent Icons" code points), for systems that have no such
// typeface: close, minimise, maximise, restore, more, search, full screen and
// back to window. Each is a filled outline on a 16-unit grid; any other code
// point gives an empty path.
juce::Path getIconGlyphOutline (juce::juce_wchar codePoint);
