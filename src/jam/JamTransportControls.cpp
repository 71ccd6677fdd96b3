/*
 * Sets up the look, ranges and tooltips of the Jam view's transport controls and offers small
 * helpers for tempo taps, time signature ids and the page switch. No click handlers are attached
 * here. The owner places the controls with addTo() and switches them with setPage(); all() is the
 * one list that addTo() works from, so a new control must be entered there to appear.
 */
#include "jam/JamTransportControls.h"
#include "jam/JamControlLook.h"
#include "ui/StrumhallLookAndFeel.h"

JamTransportControls::JamTransportControls (juce::Component& popupParent)
{
    JamControlLook::caption (transportCaption, "SONG");
    JamControlLook::caption (loopCaption, "LOOP");
    JamControlLook::caption (fileCaption, "FILE");
    JamControlLook::caption (countInCaption, "COUNT-IN");
    JamControlLook::caption (drumsCaption, "DRUMS");
    JamControlLook::caption (tempoCaption, "TEMPO");

    JamControlLook::panelButton (undo, {}, "riffUndo");
    undo.setTooltip ("Undo the last recording or edit");
    JamControlLook::panelButton (play, {}, "riffPlay");
    play.setClickingTogglesState (true);
    play.setTooltip ("Pause / resume");
    JamControlLook::panelButton (stop, {}, "riffStop");
    stop.setTooltip ("Stop and return to the start of the loop");
    JamControlLook::panelButton (loopSwitch, {}, "riffLoop");
    loopSwitch.setClickingTogglesState (true);
    loopSwitch.setTooltip ("Loop playback");
    JamControlLook::panelButton (file, {}, "moreMenu");
    file.setTooltip ("Export loops, export mix or clear all loops");
    file.setTitle ("File menu");

    JamControlLook::levelKnob (loopLevel, -8.0, popupParent);
    loopLevel.setTooltip ("Loop volume");
    loopLevel.setTitle ("Loop level");

    JamControlLook::panelButton (songRec, "SONG REC", "freeLoopBtn");
    songRec.getProperties().set (StyleProperty::loopIcon, "rec");
    songRec.setTitle ("Song REC");

    JamControlLook::panelButton (countIn, "OFF", {}, true);
    countIn.getProperties().set (StyleProperty::jamControl, true);
    countIn.setTooltip ("Count-in before recording. Click to cycle through Off, 1 Bar and 2 Bars.");
    countIn.setTitle ("Count-in");

    JamControlLook::panelButton (drums, {}, "jamDrums");
    drums.getProperties().set (StyleProperty::dropdown, true);
    drums.setTooltip ("Drums: kit, level and fills");
    drums.setTitle ("Drums");

    // tap() clamps to the same 40 to 300, so a tapped tempo always fits the slider; change both
    // together.
    tempo.setRange (40.0, 300.0, 1.0);
    tempo.arrowStep = 1.0;
    tempo.typeInOnClick = true;
    tempo.setTextValueSuffix (" BPM");
    tempo.setDoubleClickReturnValue (true, 120.0);
    tempo.setVerticalStepper (true);
    tempo.setTooltip ("Jam tempo: click the number to type; up / down changes by 1 BPM");
    tempo.setTitle ("Jam tempo");

    JamControlLook::panelButton (tapButton, "TAP", {});
    tapButton.getProperties().set (StyleProperty::jamControl, true);
    tapButton.setTooltip ("Tap the tempo (four taps or more)");

    for (int n = 1; n <= 12; ++n)
        timeSignature.addItem (juce::String (n) + "/4", n * 100 + 4);

    timeSignature.addItem ("6/8", 608);
    timeSignature.setJustificationType (juce::Justification::centred);
    timeSignature.getProperties().set (StyleProperty::nameDropdown, true);
    timeSignature.getProperties().set (StyleProperty::centred, true);
    timeSignature.setWantsKeyboardFocus (false);
    timeSignature.setTooltip ("Time signature");
    timeSignature.setTitle ("Time signature");
}

void JamTransportControls::addTo (juce::Component& parent)
{
    // The parent gets plain pointers and does not own the controls, which stay members of this
    // object.
    for (auto* c : all())
        parent.addAndMakeVisible (c);
}

juce::Array<juce::Component*> JamTransportControls::all()
{
    return { &transportCaption, &undo, &play, &stop, &loopSwitch, &loopLevel, &loopCaption, &file, &fileCaption,
             &songRec, &countInCaption, &countIn, &drumsCaption, &drums, &tempoCaption, &tempo, &tapButton,
             &timeSignature };
}

double JamTransportControls::tap (double nowMs)
{
    const auto interval = taps.tapInterval (nowMs);
    // The interval is in milliseconds: 500 gives 120 BPM, and 100 would give 600 and is held at
    // 300. A result of 0.0 means there is no tempo yet, so callers must check for it before using
    // the value.
    return interval > 0.0 ? juce::jlimit (40.0, 300.0, 60000.0 / interval) : 0.0;
}

void JamTransportControls::timeSignatureOfId (int id, int& numerator, int& denominator)
{
    // The lower limit of 1 keeps an id of 0, a box with nothing selected, from giving a zero
    // denominator; it comes out as 1/1.
    numerator = juce::jmax (1, id / 100);
    denominator = juce::jmax (1, id % 100);
}

void JamTransportControls::showTimeSignature (int id)
{
    // Compares with the id last shown through this method, not with the box's own selection, so
    // repeated calls with one id leave the box alone.
    if (id == lastTimeSignatureId)
        return;

    lastTimeSignatureId = id;
    timeSignature.setSelectedId (id, juce::dontSendNotification);
}

void JamTransportControls::setPage (bool looper)
{
    transportCaption.setText (looper ? "TRANSPORT" : "SONG", juce::dontSendNotification);

    // The looper page hides these; undo, play, stop, loop, level and file are not in the list and
    // keep their visibility on both pages.
    for (auto* c : std::initializer_list<juce::Component*> { &tempoCaption, &tempo, &tapButton, &timeSignature, &songRec,
                                                             &countIn, &countInCaption, &drums, &drumsCaption })
        JamControlLook::setVisible (*c, ! looper);
}
