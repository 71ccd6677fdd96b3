#pragma once

// GUI tests run on a bare X server: no window manager has made the atoms JUCE
// looks up, and JUCE's tolerant X error handler is only installed in a real
// application. Safe to call more than once.
void prepareBareDisplay();
