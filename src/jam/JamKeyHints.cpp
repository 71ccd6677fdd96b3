/*
 * Works out one badge text for each loop and transport button and stores it as the button's
 * keyHint property through JamControlLook. All texts follow one reading of the hints switch, which
 * is also the return value.
 */
#include "jam/JamKeyHints.h"
#include "controls/ShortcutManager.h"
#include "jam/JamControlLook.h"
#include "jam/JamPartControls.h"
#include "jam/JamTransportControls.h"
#include "ui/StrumhallLookAndFeel.h"

using SM = ShortcutManager;

namespace JamKeyHints
{
    bool update (JamPartControls& a, JamPartControls& b, JamTransportControls& t, bool looper)
    {
        const auto on = SM::areKeyHintsShown();

        // Gives an empty text when hints are off or the action has no valid key, so the calls
        // below need no test of their own.
        auto keyOf = [on] (int action)
        {
            const auto key = SM::getKey (action);
            return on && key.isValid() ? SM::describeKey (key) : juce::String();
        };

        JamControlLook::setProperty (a.loopRec, StyleProperty::keyHint, keyOf (SM::loopARec));
        JamControlLook::setProperty (a.loopPlay, StyleProperty::keyHint, keyOf (SM::loopAPlay));
        JamControlLook::setProperty (b.loopRec, StyleProperty::keyHint, keyOf (SM::loopBRec));
        JamControlLook::setProperty (b.loopPlay, StyleProperty::keyHint, keyOf (SM::loopBPlay));
        // Off the LOOPER page the empty text also clears a badge set there earlier.
        JamControlLook::setProperty (t.play, StyleProperty::keyHint, looper ? keyOf (SM::play) : juce::String());
        JamControlLook::setProperty (t.stop, StyleProperty::keyHint, looper ? keyOf (SM::stop) : juce::String());
        JamControlLook::setProperty (t.songRec, StyleProperty::keyHint, keyOf (SM::record));

        juce::String undoHint;

        if (on && looper)
        {
            undoHint = keyOf (SM::undoLoop);

            // Tested inside the hints check, because keyOf is empty with hints off too.
            if (undoHint.isEmpty())
                undoHint = "U";
        }

        JamControlLook::setProperty (t.undo, StyleProperty::keyHint, undoHint);
        return on;
    }
}
