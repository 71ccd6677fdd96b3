// Tests run on a bare X server without a window manager: the atoms JUCE looks
// up for its windows are made once per test process.

#include "support/BareDisplay.h"

namespace
{
    [[maybe_unused]] const bool atomsMade = (prepareBareDisplay(), true);
}
