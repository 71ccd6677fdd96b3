/*
 * Builds a set of labels, boxes, buttons and sliders, gives them their fixed look and texts, and
 * adds them to a panel as hidden children. Small style helpers apply the shared colours and
 * properties, and the constructor then sets what differs between controls. Boxes with fixed
 * choices are filled here, while the scene, preset and group boxes stay empty for the panel to
 * fill. The controls are members of this object, so it must live as long as the panel uses them.
 * JamManagerLayout places and shows them through the same members.
 */
#include "jam/JamManagerControls.h"

#include "jam/JamEditorFields.h"
#include "sources/BeatMenu.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    // The property is set on the group box of the Add Jam dialog too, so both kinds of box carry
    // the same mark.
    void styleBox (juce::ComboBox& box)
    {
        box.getProperties().set ("nameDropdown", true);
        box.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    }

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, Palette::panel);
        button.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    }

    // The button flips its own state before its click handler runs, so a handler reads the new
    // state and must not flip it again. The colour for the lit state comes from
    // JamManagerLayout::styleToggles.
    void styleToggle (juce::TextButton& button)
    {
        styleButton (button);
        button.setClickingTogglesState (true);
    }

    // Sets the text without notifying, so styling a label never looks like an edit by the user.
    void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (juce::Justification::centredLeft);
    }
}

// Static, so a label that is not a member here can be given the same caption look.
void JamManagerControls::styleCaption (juce::Label& caption, const juce::String& text)
{
    styleLabel (caption, text, headingFont (10.5f, juce::Font::bold), Palette::textSecondary);
}

JamManagerControls::JamManagerControls (juce::Component& panel)
{
    styleLabel (titleLabel, "Jam Manager", semiBoldFont (22.0f), Palette::textPrimary);
    styleLabel (subtitleLabel, "Select a jam", uiFont (12.0f), Palette::textSecondary);

    styleButton (deleteButton);
    deleteButton.setComponentID ("recorderTrash");
    deleteButton.setTooltip ("Delete this jam");

    for (auto* b : { &openLoopButtonA, &openLoopButtonB })
    {
        styleButton (*b);
        b->setComponentID ("recorderFolder");
        b->setTooltip ("Open a WAV from the loops folder");
    }

    for (auto* b : { &clearLoopButtonA, &clearLoopButtonB })
    {
        styleButton (*b);
        b->setButtonText ("CLEAR");
    }

    for (auto* c : { &audioCaptionA, &audioCaptionB })  styleCaption (*c, "AUDIO");
    for (auto* c : { &barsCaptionA, &barsCaptionB })    styleCaption (*c, "BARS");
    for (auto* c : { &patternCaptionA, &patternCaptionB }) styleCaption (*c, "PATTERN");
    for (auto* c : { &sceneCaptionA, &sceneCaptionB })  styleCaption (*c, "SCENE");

    for (auto* b : { &barsBoxA, &barsBoxB })
    {
        styleBox (*b);
        fillBarsComboBox (*b);
    }

    for (auto* b : { &patternBoxA, &patternBoxB })
    {
        styleBox (*b);
        fillBeatComboBox (*b, 0);
    }

    // No items are added here, because the scene names depend on the preset; the component id is
    // the same for both parts.
    for (auto* b : { &sceneBoxA, &sceneBoxB })
    {
        styleBox (*b);
        b->setComponentID ("jamScene");
    }

    sceneBoxA.setTooltip ("Host preset scene for section A");
    sceneBoxB.setTooltip ("Host preset scene for section B");

    for (auto* b : { &drumsButtonA, &drumsButtonB, &countInButton, &fillsButton, &loopButton })
        styleToggle (*b);

    // The pair acts as a choice of one or two loops. Neither is lit until the panel sets one.
    styleToggle (oneLoopButton);
    styleToggle (twoLoopsButton);
    oneLoopButton.setButtonText ("1");
    twoLoopsButton.setButtonText ("2");
    oneLoopButton.setTooltip ("One loop");
    twoLoopsButton.setTooltip ("Two loops");

    for (auto* b : { &oneLoopButton, &twoLoopsButton })
    {
        b->setComponentID ("riffPlayMode");
        // Buttons in a radio group switch each other off only among children of the same parent,
        // so both must be added to the same panel. Clicking the lit one leaves it on, so a click
        // can't leave both off.
        b->setRadioGroupId (8802, juce::dontSendNotification);
    }

    styleCaption (tempoCaption, "TEMPO");
    // A starting text until the panel writes the jam's tempo.
    styleLabel (tempoLabel, "120", semiBoldFont (14.0f), Palette::textPrimary);
    tempoLabel.setColour (juce::Label::backgroundColourId, Palette::panel);
    // Top, left, bottom, right: the 12 px on the left match the indent of the name editor.
    tempoLabel.setBorderSize ({ 1, 12, 1, 5 });
    // One click or a double click opens the editor. The false means that losing focus keeps the
    // typed text and does not discard it, so the reader of the text must cope with half-typed or
    // non-numeric input.
    tempoLabel.setEditable (true, true, false);
    tempoLabel.setTooltip ("Tempo (BPM)");

    styleCaption (presetCaption, "PRESET");
    styleCaption (groupCaption, "GROUP");

    styleBox (presetBox);
    presetBox.setTooltip ("Host preset linked to this jam");
    styleBox (groupBox);
    groupBox.setTitle ("Jam group");

    styleBox (modeBox);
    // The ids are what getSelectedId answers. They start at 1 because a ComboBox uses 0 for
    // "nothing selected".
    modeBox.addItem ("SONG", 1);
    modeBox.addItem ("LOOPER", 2);
    styleBox (timeBox);
    JamEditorFields::fillTimeBox (timeBox);
    styleBox (kitBox);
    JamEditorFields::fillKitBox (kitBox);

    // Set in addition to the property from styleBox, on the three short boxes of the setup row.
    for (auto* b : { &modeBox, &timeBox, &kitBox })
        b->getProperties().set ("compactPicker", true);

    styleCaption (modeCaption, "MODE");
    styleCaption (timeCaption, "TIME");
    styleCaption (kitCaption, "DRUM KIT");

    for (auto* b : { &partNameBoxA, &partNameBoxB })
    {
        styleBox (*b);
        JamEditorFields::fillPartNameBox (*b);
        b->setTooltip ("Loop name");
    }

    styleCaption (nameCaption, "NAME");
    nameEditor.setFont (semiBoldFont (14.0f));
    // Only the left indent changes; the top one is passed back as it was.
    nameEditor.setIndents (12, nameEditor.getTopIndent());
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setTooltip ("Jam name");

    styleToggle (recToDubButton);
    recToDubButton.setButtonText ("REC TO DUB");
    recToDubButton.setTooltip ("Closing a LOOPER loop starts overdubbing");

    // Values set later are held to this range and snapped to steps of 0.1, so -50 becomes -40.
    for (auto* s : { &loopLevelSlider, &drumLevelSlider })
        s->setRange (-40.0, 6.0, 0.1);

    styleCaption (loopsCaption, "LOOPS");

    for (auto* l : { &loopHintLabelA, &loopHintLabelB })
    {
        styleLabel (*l, "Drag loop or open WAV", uiFont (12.0f), Palette::textSecondary);
        // The label covers the middle of the loop cell. Letting the mouse through leaves clicks
        // there to the panel underneath, and the same goes for the file labels below.
        l->setInterceptsMouseClicks (false, false);
    }

    for (auto* l : { &loopFileLabelA, &loopFileLabelB })
    {
        styleLabel (*l, {}, uiFont (13.0f), Palette::textPrimary);
        l->setInterceptsMouseClicks (false, false);
    }

    // addChildComponent leaves visibility alone, and new components start hidden. The panel does
    // not take ownership. A new control has to be listed here, or it is never drawn, whatever
    // bounds it gets.
    for (auto* c : std::initializer_list<juce::Component*> {
             &titleLabel, &subtitleLabel, &deleteButton, &openLoopButtonA, &openLoopButtonB, &clearLoopButtonA,
             &clearLoopButtonB, &audioCaptionA, &audioCaptionB, &barsCaptionA, &barsBoxA, &barsCaptionB, &barsBoxB,
             &patternCaptionA, &patternBoxA, &patternCaptionB, &patternBoxB, &sceneCaptionA, &sceneBoxA,
             &sceneCaptionB, &sceneBoxB, &drumsButtonA, &drumsButtonB, &oneLoopButton, &twoLoopsButton,
             &tempoCaption, &tempoLabel, &presetCaption, &groupCaption, &presetBox, &groupBox, &modeBox, &timeBox,
             &kitBox, &modeCaption, &timeCaption, &kitCaption, &partNameBoxA, &partNameBoxB, &nameCaption,
             &nameEditor, &countInButton, &fillsButton, &loopButton, &recToDubButton, &loopLevelSlider,
             &drumLevelSlider, &loopsCaption, &loopHintLabelA, &loopHintLabelB, &loopFileLabelA, &loopFileLabelB })
        panel.addChildComponent (c);
}

// The group box and the two CLEAR buttons are not in the list, so enabling or disabling these
// controls leaves those three as they were.
juce::Array<juce::Component*> JamManagerControls::jamControls()
{
    return { &modeBox, &timeBox, &kitBox, &countInButton, &fillsButton, &loopButton, &recToDubButton,
             &loopLevelSlider, &drumLevelSlider, &partNameBoxA, &partNameBoxB, &nameEditor, &barsBoxA, &barsBoxB,
             &patternBoxA, &patternBoxB, &drumsButtonA, &drumsButtonB, &deleteButton, &openLoopButtonA,
             &openLoopButtonB, &tempoLabel, &oneLoopButton, &twoLoopsButton, &sceneBoxA, &sceneBoxB, &presetBox };
}
