#pragma once

class JamPartControls;
class JamTransportControls;

// The key badges of the Jam view's loop and transport buttons: each button
// shows the key of its action while key hints are on (PLAY and STOP only
// on the LOOPER page; undo there shows "U" when its action has no key).
// Properties change only when they differ. Message thread only.
namespace JamKeyHints
{
    // Sets the badges; returns whether hints are on.
    bool update (JamPartControls& partA, JamPartControls& partB, JamTransportControls& transport, bool looper);
}
