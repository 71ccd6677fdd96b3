/*
 * Sets up the header's tabs, loop buttons, title and status line, and decides which text the
 * status line shows. showMessage puts up a timed message that holds off the ordinary state text
 * given to showState. stateChanged can shorten that hold, and showState ends it once its time has
 * passed. messageUntil is the shared switch: 0 means no message is up. Nothing here runs a timer,
 * so showState has to be called repeatedly with the current time for the state to return.
 */
#include "jam/JamHeaderControls.h"
#include "jam/JamControlLook.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

JamHeaderControls::JamHeaderControls()
{
    for (auto* tab : { &songTab, &looperTab })
    {
        JamControlLook::panelButton (*tab, tab == &songTab ? "SONG" : "LOOPER", "riffPlayMode");
        tab->getProperties().set (StyleProperty::jamWorkspaceTab, true);
        tab->setClickingTogglesState (true);
        // JUCE applies a radio group among the children of one parent. addTo gives the tabs and
        // the loop buttons the same parent, so they need different group ids or choosing a tab
        // would switch off a loop button.
        tab->setRadioGroupId (7704);
    }

    songTab.setTooltip ("Song: record loops in order, with drums");
    looperTab.setTooltip ("Looper: like a looper pedal. REC starts at once and REC again closes the loop at "
                          "whatever length you played; A and B keep their own lengths. No drums");

    JamControlLook::caption (loopsCaption, "LOOPS");
    loopsCaption.setJustificationType (juce::Justification::centredRight);
    loopsCaption.setBorderSize ({ 1, 2, 1, 5 });

    for (auto* b : { &oneLoop, &twoLoops })
    {
        JamControlLook::panelButton (*b, b == &oneLoop ? "1" : "2", "riffPlayMode", true);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (7705);
    }

    oneLoop.setTooltip ("One loop");
    twoLoops.setTooltip ("Two loops");

    jamTitle.setFont (semiBoldFont (22.0f));
    jamTitle.setJustificationType (juce::Justification::centredLeft);
    jamTitle.setBorderSize ({});
    jamTitle.setMinimumHorizontalScale (1.0f);
    // Clicks on the title pass through to the component behind it.
    jamTitle.setInterceptsMouseClicks (false, false);
    setJamTitle ({});

    statusLabel.setFont (headingFont (12.0f, juce::Font::bold));
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    statusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    statusLabel.setBorderSize ({ 0, 16, 0, 8 });

    // CharPointer_UTF8 is needed because juce::String expects plain ASCII from a bare char
    // pointer, and this text has a character outside it.
    JamControlLook::panelButton (recEnds, juce::CharPointer_UTF8 ("REC \xe2\x86\x92 PLAY"), {});
    recEnds.setTooltip ("What closing a loop with REC does: start playback (REC then PLAY) or go straight into an "
                        "overdub (REC then DUB). Saved with the jam");
}

void JamHeaderControls::addTo (juce::Component& parent)
{
    for (auto* c : all())
        parent.addAndMakeVisible (c);
}

juce::Array<juce::Component*> JamHeaderControls::all()
{
    // Children added later lie in front, so this order also decides what is on top where controls
    // overlap.
    return { &jamTitle, &songTab, &looperTab, &loopsCaption, &oneLoop, &twoLoops, &statusLabel, &recEnds };
}

juce::uint32 JamHeaderControls::holdFor (const juce::String& text)
{
    // About 16 characters a second, after a second to notice the line.
    return juce::jlimit (messageHoldMs, maximumHoldMs, (juce::uint32) (1000 + 60 * text.length()));
}

void JamHeaderControls::showMessage (const juce::String& text, std::optional<juce::Colour> colour, juce::uint32 nowMs)
{
    // Without a colour of its own the message keeps the label's present one.
    JamControlLook::setLabelText (statusLabel, text, colour.value_or (statusLabel.findColour (juce::Label::textColourId)));
    messageShownAt = nowMs;
    // The millisecond counter wraps, so the sum could land on 0, which would read as "no message";
    // it becomes 1 instead.
    messageUntil = juce::jmax ((juce::uint32) 1, nowMs + holdFor (text));

    if (statusLabel.getTooltip() != text)
        statusLabel.setTooltip (text);
}

void JamHeaderControls::endMessage()
{
    // Only the hold and the tooltip are reset. The message text stays in the label until showState
    // replaces it.
    messageUntil = 0;

    if (statusLabel.getTooltip() != notice)
        statusLabel.setTooltip (notice);
}

// Lets a change of state cut a message short, but not before it has been up for minimumHoldMs.
void JamHeaderControls::stateChanged (juce::uint32 nowMs)
{
    if (messageUntil == 0)
        return;

    const auto earliest = messageShownAt + minimumHoldMs;

    // Subtracting and reading the result as signed keeps the comparison right across the counter's
    // wrap: with earliest at 5 and now 16 ms before the wrap, the difference is 21, so the message
    // stays.
    if ((juce::int32) (earliest - nowMs) <= 0)
        endMessage();
    else if ((juce::int32) (messageUntil - earliest) > 0)
        messageUntil = juce::jmax ((juce::uint32) 1, earliest);
}

void JamHeaderControls::setNotice (const juce::String& newNotice)
{
    notice = newNotice;

    // While a message is up the tooltip carries its text, so the notice is only stored and
    // endMessage shows it later.
    if (messageUntil == 0 && statusLabel.getTooltip() != notice)
        statusLabel.setTooltip (notice);
}

bool JamHeaderControls::showState (const juce::String& text, juce::Colour colour, juce::uint32 nowMs)
{
    if (messageUntil != 0)
    {
        // The refused state text is not stored, so the caller must offer it again after the
        // message ends.
        if ((juce::int32) (messageUntil - nowMs) > 0)
            return false;

        endMessage();
    }

    // Compared before the label is set. A change of colour alone returns false.
    const auto changed = statusLabel.getText() != text;
    JamControlLook::setLabelText (statusLabel, text, colour);
    return changed;
}

bool JamHeaderControls::setJamTitle (const juce::String& savedName)
{
    // An empty name shows as "New jam" in the secondary colour, which sets it apart from a saved
    // jam of that name.
    const auto text = savedName.isEmpty() ? juce::String ("New jam") : savedName;
    const auto changed = jamTitle.getText() != text;
    JamControlLook::setLabelText (jamTitle, text, savedName.isEmpty() ? Palette::textSecondary : Palette::textPrimary);
    return changed;
}

void JamHeaderControls::setRecEndsWithDub (bool dub)
{
    JamControlLook::setText (recEnds, juce::CharPointer_UTF8 (dub ? "REC \xe2\x86\x92 DUB" : "REC \xe2\x86\x92 PLAY"));
    JamControlLook::setProperty (recEnds, StyleProperty::glow, dub);
}

void JamHeaderControls::setPage (bool looper)
{
    // Both tabs are set explicitly, and the glow property is kept in step with the toggle so that
    // the chosen tab is the lit one.
    JamControlLook::setToggle (songTab, ! looper);
    JamControlLook::setToggle (looperTab, looper);
    JamControlLook::setProperty (songTab, StyleProperty::glow, ! looper);
    JamControlLook::setProperty (looperTab, StyleProperty::glow, looper);
}
