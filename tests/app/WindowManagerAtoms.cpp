// Tests run on a bare X server without a window manager: the atoms JUCE looks
// up for its windows are made once per test process, before any test runs.

#include "support/TestSupport.h"

namespace
{
    [[maybe_unused]] const bool atoms = (testsupport::makeWindowManagerAtoms(), true);
}
