#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

// The header row of the Jam view: the jam's title, the SONG and LOOPER page
// tabs, the loop count ("1" / "2"), the status label and, on the LOOPER page,
// the REC-ends switch. The status label shows the looper's state word; a
// message of an action holds it long enough to read before the state word
// comes back. Its owner adds the controls, wires their clicks and places
// them. Message thread only.
class JamHeaderControls
{
public:
    JamHeaderControls();

    void addTo (juce::Component& parent);
    // The controls of this group, for the Jam Manager's hiding.
    juce::Array<juce::Component*> all();

    // A message of an action (colour optional: the label keeps its colour),
    // held long enough to read (holdFor) and shown whole in the label's
    // tooltip while it is held.
    void showMessage (const juce::String& text, std::optional<juce::Colour> colour, juce::uint32 nowMs);
    // The state word; ignored while a message is held. True when the text changed.
    bool showState (const juce::String& text, juce::Colour colour, juce::uint32 nowMs);
    // A change of engine state ends a held message once it has been up for minimumHoldMs.
    void stateChanged (juce::uint32 nowMs);
    // The linked-preset notice: the label's tooltip while no message is held.
    void setNotice (const juce::String& notice);

    // How long a message stays: messageHoldMs, longer for a long text.
    static juce::uint32 holdFor (const juce::String& text);

    // "New jam" (secondary text) or the saved jam's name (primary); true when the text changed.
    bool setJamTitle (const juce::String& savedName);
    void setRecEndsWithDub (bool dub);
    void setPage (bool looper);

    static constexpr juce::uint32 messageHoldMs = 3000, minimumHoldMs = 1500, maximumHoldMs = 10000;

    juce::TextButton songTab, looperTab, oneLoop, twoLoops, recEnds;
    juce::Label loopsCaption, jamTitle, statusLabel;

private:
    void endMessage();

    juce::uint32 messageUntil = 0, messageShownAt = 0;
    juce::String notice;

    JUCE_DECLARE_NON_COPYABLE (JamHeaderControls)
};
