/*
 * Lays out and paints the plug-in's window and turns clicks into calls on the processor, which
 * holds the rig. State flows back in two ways: the processor's change messages rebuild the rows
 * and controls, and a timer polls the meters, the edited state, the status text and the library
 * file. The window's height follows the number of plug-ins and the status text, so several paths
 * end in setSize() or resized(). Questions to the user appear as one prompt component laid over
 * the whole editor, and their answers arrive later through callbacks.
 */
#include "fxplugin/TonmarrFxEditor.h"
#include "fxplugin/FxChainList.h"
#include "fxplugin/FxLog.h"
#include "fxplugin/FxPaths.h"
#include "platform/Launcher.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

#include <cmath>

namespace
{
    // The slower polls in timerCallback() count these ticks: 15 ticks are 450 ms and 60 ticks are
    // 1.8 s.
    constexpr int timerIntervalMs = 30;
    // Item ids in the preset box: 0 means nothing selected, 1 is the empty rig, and a preset has
    // 100 plus its index in presetNames. The gap keeps the fixed entry apart from the presets.
    constexpr int emptyRigId = 1;
    constexpr int firstPresetId = 100;

    const juce::uint32 sceneTints[] = { 0xff3d9be9, 0xff5ecf8a, 0xffe8a54b, 0xffc47be0 };

    // Severity 1 gives yellow and 2 gives red; other values get the plain secondary text colour.
    juce::Colour severityColour (int severity)
    {
        return severity == 1 ? Palette::yellow : severity == 2 ? Palette::red : Palette::textSecondary;
    }
}

//==============================================================================
void TonmarrFxEditor::PresetBox::mouseDown (const juce::MouseEvent& e)
{
    // A right-click must not reach the ComboBox, which would open its list. Without a callback it
    // is treated like any other click.
    if (e.mods.isRightButtonDown() && onRightClick != nullptr)
        onRightClick();
    else
        juce::ComboBox::mouseDown (e);
}

void TonmarrFxEditor::SceneButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && onRightClick != nullptr)
        onRightClick();
    else
        juce::TextButton::mouseDown (e);
}

void TonmarrFxEditor::PlusButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    TonmarrFxLookAndFeel::paintButtonBody (g, *this, highlighted, down);

    const auto centre = getLocalBounds().toFloat().getCentre();
    juce::Path plus;
    plus.startNewSubPath (centre.x - 5.5f, centre.y);
    plus.lineTo (centre.x + 5.5f, centre.y);
    plus.startNewSubPath (centre.x, centre.y - 5.5f);
    plus.lineTo (centre.x, centre.y + 5.5f);

    g.setColour (findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (highlighted ? 1.0f : 0.85f));
    g.strokePath (plus, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
TonmarrFxEditor::TonmarrFxEditor (TonmarrFxProcessor& p)
    : juce::AudioProcessorEditor (p), fxProcessor (p)
{
    // The look-and-feel is a member, so the destructor has to detach it again before the members
    // are destroyed.
    setLookAndFeel (&lookAndFeel);

    presetBox.setTextWhenNothingSelected ("Choose a Tonmarr preset");
    presetBox.setTextWhenNoChoicesAvailable ("No presets in your Tonmarr library");
    presetBox.setTooltip ("Presets saved in Tonmarr. The rig and its plugin settings are stored in this project. "
                          "Right-click to reload from Tonmarr.");
    presetBox.onChange = [this] { choosePreset(); };
    presetBox.onRightClick = [this] { menus.showPresetMenu(); };
    addAndMakeVisible (presetBox);

    reloadButton.setTooltip ("This preset was saved again in Tonmarr. Reload it to hear those changes; "
                             "until then this project keeps its own copy.");
    reloadButton.onClick = [this] { reloadFromLibrary(); };
    // Added hidden, like the scene buttons and the add-scene button; refreshControls() decides
    // which of them show.
    addChildComponent (reloadButton);

    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        // The tint is stored as an int because a juce::var holds no unsigned 32-bit value. With
        // alpha 0xff the number turns negative, but its bits stay the same.
        b.getProperties().set (TonmarrFxLookAndFeel::tintProperty, (int) sceneTints[i]);
        b.onClick = [this, i] { fxProcessor.switchScene (i); };
        b.onRightClick = [this, i] { menus.showSceneMenu (i); };
        addChildComponent (b);
    }

    addSceneButton.setTooltip ("Add a scene: each scene keeps its own settings for every plugin");
    addSceneButton.onClick = [this] { menus.showAddScenePrompt(); };
    addChildComponent (addSceneButton);

    // The list must exist before the first refresh below, since resized() and layoutRows() use it
    // without a null check. Passing false leaves ownership with chainList, not with the viewport.
    chainList = std::make_unique<ChainList> (*this);
    chainViewport.setViewedComponent (chainList.get(), false);
    chainViewport.setScrollBarsShown (true, false);
    chainViewport.setScrollBarThickness (8);
    addAndMakeVisible (chainViewport);

    addPluginButton.setTooltip ("Add an effect that Tonmarr's plugin scan found");
    addPluginButton.onClick = [this] { menus.showAddPluginMenu(); };
    // The button is a child of the list, not of the editor, so it scrolls with the rows;
    // layoutRows() hands it to the list for placing.
    chainList->addAndMakeVisible (addPluginButton);

    openAppButton.setTooltip ("Build and edit rigs in Tonmarr; save them as presets to use them here.");
    openAppButton.onClick = [this] { openApplication(); };
    saveButton.onClick = [this] { saveAction(); };
    settingsButton.onClick = [this] { menus.showSettingsMenu(); };
    addAndMakeVisible (openAppButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (settingsButton);

    fxProcessor.getChangeBroadcaster().addChangeListener (this);
    // The forced refresh reads the library even if another instance has already loaded the same
    // file. The three calls run while the editor still has no size, so rebuildRows() leaves the
    // height to the setSize() below.
    refreshPresetList (true);
    rebuildRows();
    refreshControls();

    setSize (editorWidth, heightFor (fxProcessor, fxProcessor.getChain().getNumSlots()));
    startTimer (timerIntervalMs);
}

TonmarrFxEditor::~TonmarrFxEditor()
{
    // The timer and the listener go first, so neither can call into a half-destroyed editor. The
    // prompt and the hosted windows follow while the editor is still whole, and the viewport lets
    // go of the list before the list is deleted.
    stopTimer();
    fxProcessor.getChangeBroadcaster().removeChangeListener (this);
    prompt.reset();
    fxProcessor.getHostedWindows().closeAll();
    chainViewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

//==============================================================================
int TonmarrFxEditor::statusAreaHeight (TonmarrFxProcessor& p)
{
    // Measures the status text with the same 12-point font that paint() uses, wrapped at 428
    // pixels.
    juce::AttributedString text;
    text.append (p.getStatusText(), uiFont (12.0f));
    juce::TextLayout layout;
    layout.createLayout (text, 428.0f);

    const auto height = juce::jlimit (16, 56, (int) std::ceil (layout.getHeight()));
    const auto hasLatency = p.getLatencySamples() > 0 && p.getLastSampleRate() > 0.0;
    // The 12 covers the 6-pixel margins above and below that resized() trims off, and 28 adds the
    // 16-pixel latency line. Text 30 pixels high with a latency to show gives 58: after trimming
    // 46 are left, 16 for the latency and 30 for the text.
    return height + (hasLatency ? 28 : 12);
}

int TonmarrFxEditor::heightFor (TonmarrFxProcessor& p, int rows)
{
    // An empty chain gets the space of two rows, which leaves room for the message that paint()
    // draws there. The limits mean that a change in rows or text need not change the height;
    // timerCallback() allows for that.
    const auto shown = rows > 0 ? rows : 2;
    return juce::jlimit (400, 580, 283 + rowHeight * shown + statusAreaHeight (p));
}

void TonmarrFxEditor::resized()
{
    // Cuts strips off one rectangle, first from the top, then the footer and status from the
    // bottom, and the chain gets what is left. The order of the cuts is therefore the layout. The
    // label areas are only stored here, for paint() to use.
    auto area = getLocalBounds().withTrimmedLeft (16).withTrimmedRight (16);

    auto header = area.removeFromTop (48);
    meterArea = { header.getRight() - 96, header.getCentreY() - 10, 96, 20 };

    area.removeFromTop (1);
    area.removeFromTop (10);
    presetLabelArea = area.removeFromTop (16);
    // The button is 20 pixels high in a 16-pixel strip, so it starts 3 pixels above it: 2 to
    // centre it and 1 more upwards.
    reloadButton.setBounds (presetLabelArea.getRight() - 70, presetLabelArea.getY() + (16 - 20) / 2 - 1, 70, 20);

    area.removeFromTop (4);
    presetBox.setBounds (area.removeFromTop (32));

    area.removeFromTop (10);
    auto sceneRow = area.removeFromTop (30);
    scenesLabelArea = sceneRow.removeFromLeft (64);

    // Hidden buttons take no space, so the visible ones close up. With scenes 1 and 3 named, the
    // second visible button sits 70 pixels after the first. Visibility must be set before this
    // runs.
    for (auto& b : sceneButtons)
    {
        if (! b.isVisible())
            continue;

        b.setBounds (sceneRow.removeFromLeft (64));
        sceneRow.removeFromLeft (6);
    }

    if (addSceneButton.isVisible())
    {
        addSceneButton.setBounds (sceneRow.removeFromLeft (34));
        sceneRow.removeFromLeft (10);
    }

    sceneHintArea = sceneRow;

    auto footer = area.removeFromBottom (48);
    const auto buttonY = footer.getY() + (footer.getHeight() - 30) / 2;
    openAppButton.setBounds (footer.getX(), buttonY, 136, 30);
    settingsButton.setBounds (footer.getRight() - 108, buttonY, 108, 30);
    saveButton.setBounds (footer.getRight() - 108 - 8 - 100, buttonY, 100, 30);

    // The margins trimmed here have to match the 12 pixels in statusAreaHeight() and in the
    // comparison in timerCallback().
    statusArea = area.removeFromBottom (statusAreaHeight (fxProcessor)).withTrimmedTop (6).withTrimmedBottom (6);

    area.removeFromTop (10);
    chainLabelArea = area.removeFromTop (16);
    area.removeFromTop (10);
    // The 6 pixels left free at the sides and bottom are the border of the rounded panel, which
    // paint() gets back by expanding these bounds by 6.
    chainViewport.setBounds (area.withTrimmedLeft (6).withTrimmedRight (6).withTrimmedBottom (6));

    layoutRows();

    // An open prompt is not part of the strips; it has to cover the whole editor at its new size
    // too.
    if (prompt != nullptr)
        prompt->setBounds (getLocalBounds());
}

void TonmarrFxEditor::drawLevelMeter (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, float level) const
{
    const auto labelWidth = juce::jmin (area.getWidth(), 26);
    g.setColour (Palette::textSecondary);
    g.setFont (headingFont (9.5f, juce::Font::bold));
    g.drawText (label, area.withWidth (labelWidth), juce::Justification::centredRight);

    // Level 0 is caught first because its logarithm is minus infinity. The scale runs from -60 dB
    // to -6 dB: a level of 0.1 is -20 dB, so a is 40 / 54, about 0.74, and the dot's opacity is
    // about 0.79. Silence still leaves a faint dot at 0.18.
    const auto dB = level > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const auto a = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 54.0f);
    const auto x = (float) area.getX() + (float) labelWidth + (float) (area.getWidth() - labelWidth - 9) / 2.0f + 4.0f;
    const auto y = (float) area.getY() + (float) (area.getHeight() - 9) / 2.0f;

    g.setColour (Palette::green.withAlpha (a * 0.82f + 0.18f));
    g.fillEllipse (x, y, 9.0f, 9.0f);

    // From 0.99 of full scale a red ring is drawn around the dot.
    if (level >= 0.99f)
    {
        g.setColour (Palette::red);
        g.drawEllipse (x - 1.5f, y - 1.5f, 12.0f, 12.0f, 1.2f);
    }
}

void TonmarrFxEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::darkest);

    // Name header.
    const auto header = juce::Rectangle<int> (16, 0, getWidth() - 32, 48);
    const auto nameFont = headingFont (20.0f, juce::Font::bold);
    g.setFont (nameFont);
    g.setColour (Palette::textPrimary);
    g.drawText ("TONMARR", header, juce::Justification::centredLeft);
    // The string measured ends in a space, so the second word starts one space after the first.
    const auto offset = (int) nameFont.getStringWidthFloat ("TONMARR ");
    g.setColour (Palette::accent);
    g.drawText ("FX", header.withTrimmedLeft (offset), juce::Justification::centredLeft);

    g.setColour (Palette::outline);
    g.fillRect (0, 48, getWidth(), 1);

    drawLevelMeter (g, meterArea.withWidth (meterArea.getWidth() / 2), "IN", inputLevel);
    drawLevelMeter (g, meterArea.withTrimmedLeft (meterArea.getWidth() / 2), "OUT", outputLevel);

    // Labels.
    const auto labelFont = headingFont (10.5f, juce::Font::bold);
    g.setFont (labelFont);
    g.setColour (Palette::textSecondary);
    g.drawText ("PRESET", presetLabelArea, juce::Justification::bottomLeft);

    // Both notes use the same corner, so only one shows, and a newer library copy takes precedence
    // over unsaved edits.
    if (reloadButton.isVisible())
    {
        g.setColour (Palette::yellow);
        g.drawText ("UPDATED IN TONMARR", presetLabelArea.withTrimmedRight (reloadButton.getWidth() + 8),
                    juce::Justification::bottomRight);
    }
    else if (fxProcessor.isEdited())
    {
        g.setColour (Palette::accent);
        g.drawText ("EDITED", presetLabelArea, juce::Justification::bottomRight);
    }

    g.setColour (Palette::textSecondary);
    g.drawText ("SCENES", scenesLabelArea, juce::Justification::centredLeft);

    // The hint may use this space because no scene button is visible without scenes, as
    // refreshControls() sees to.
    if (! fxProcessor.hasScenes())
    {
        g.setFont (uiFont (11.5f));
        g.drawFittedText (fxProcessor.isRigPresent() ? "No scenes yet. Add one to give each part of a song its own settings."
                                                     : "Scenes of the chosen preset appear here.",
                          sceneHintArea, juce::Justification::centredLeft, 2);
    }

    g.setFont (labelFont);
    g.drawText ("SIGNAL CHAIN", chainLabelArea, juce::Justification::bottomLeft);
    const auto slots = fxProcessor.getChain().getNumSlots();

    if (slots >= 1)
        g.drawText (juce::String (slots) + (slots == 1 ? " PLUGIN" : " PLUGINS"), chainLabelArea, juce::Justification::bottomRight);

    // The chain's panel.
    const auto panel = chainViewport.getBounds().expanded (6).toFloat();
    g.setColour (Palette::window);
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (panel.reduced (0.5f), 8.0f, 1.0f);

    if (slots == 0)
    {
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (12.5f));
        g.drawFittedText (fxProcessor.isRigPresent() ? "This rig has no plugins: audio passes through."
                                                     : "No rig loaded: audio passes through. Choose a preset or add a plugin.",
                          chainViewport.getBounds().withTrimmedTop (46), juce::Justification::centred, 2);
    }

    // Status and latency.
    auto status = statusArea;
    const auto latency = fxProcessor.getLatencySamples();
    const auto rate = fxProcessor.getLastSampleRate();

    // The same condition as in statusAreaHeight(), so the line is drawn just when room was
    // reserved for it. 256 samples at 48000 Hz read as 5.3 ms.
    if (latency > 0 && rate > 0.0)
    {
        const auto line = status.removeFromBottom (juce::jmin (16, status.getHeight()));
        g.setColour (Palette::textSecondary);
        g.setFont (uiFont (11.0f));
        g.drawText ("Latency " + juce::String (latency) + " samples (" + juce::String ((double) latency * 1000.0 / rate, 1) + " ms)",
                    line, juce::Justification::centredLeft);
    }

    g.setColour (severityColour (fxProcessor.getStatusSeverity()));
    g.setFont (uiFont (12.0f));
    g.drawFittedText (fxProcessor.getStatusText(), status, juce::Justification::topLeft, 4, 0.9f);
}

//==============================================================================
void TonmarrFxEditor::timerCallback()
{
    const auto inPeak = fxProcessor.takeInputPeak();
    const auto outPeak = fxProcessor.takeOutputPeak();
    // A rising peak shows at once, while a falling one loses 18 percent per tick: after a peak of
    // 1.0 and then silence the level is 0.82, 0.67 and, after ten ticks or 300 ms, about 0.14.
    const auto newIn = juce::jmax (inputLevel * 0.82f, inPeak);
    const auto newOut = juce::jmax (outputLevel * 0.82f, outPeak);

    if (std::abs (newIn - inputLevel) > 0.001f || std::abs (newOut - outputLevel) > 0.001f)
    {
        inputLevel = newIn;
        outputLevel = newOut;
        repaint (meterArea);
    }

    ++tickCount;

    if (tickCount % 15 == 0)
    {
        chainList->refreshRows();

        // The save button's toggle state holds the edited state last shown, so the controls are
        // refreshed only when that has changed.
        if (saveButton.getToggleState() != fxProcessor.isEdited())
            refreshControls();

        const auto band = statusAreaHeight (fxProcessor);

        // Undoes the margins from resized() to see whether the status area still has the height
        // its text and latency line need.
        if (band - 12 == statusArea.getHeight())
        {
            // Only what changed is painted again: an idle editor costs nothing.
            const auto shown = fxProcessor.getStatusText() + "\n" + juce::String (fxProcessor.getStatusSeverity())
                             + "\n" + juce::String (fxProcessor.getLatencySamples());

            if (shown != shownStatus)
            {
                shownStatus = shown;
                repaint (statusArea);
            }
        }
        else
        {
            const auto height = heightFor (fxProcessor, fxProcessor.getChain().getNumSlots());

            // setSize() with an unchanged size does not call resized(). When the height is held at
            // a limit, or a row change balances the text, the new status band has to be laid out
            // directly.
            if (getHeight() == height)
                resized();
            else
                setSize (editorWidth, height);

            // Clearing the remembered text makes the next check paint the status area once more
            // and store the current text.
            shownStatus = {};
            repaint();
        }
    }

    // This is how a preset saved in the application while the editor is open gets into the box,
    // within about 1.8 seconds.
    if (tickCount % 60 == 0)
    {
        refreshPresetList (false);

        if (reloadButton.isVisible() != fxProcessor.isLibraryCopyNewer())
            refreshControls();
    }
}

void TonmarrFxEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A drag in progress is never cut short: the rows follow once it ends.
    if (isDraggingRow())
        rowsStale = true;
    else
        rebuildRows();

    refreshPresetList (false);
    refreshControls();
}

bool TonmarrFxEditor::isDraggingRow() const
{
    return chainList != nullptr && chainList->isDragging();
}

//==============================================================================
void TonmarrFxEditor::refreshPresetList (bool force)
{
    auto& library = *fxProcessor.getLibrary();
    library.reloadIfChanged (force);
    const auto list = library.getPresetList();

    juce::StringArray keys;

    for (const auto& entry : list)
        keys.add (entry.group + "/" + entry.name);

    // The list is compared by group and name, so the box is not cleared and refilled at each poll.
    // It holds at least the empty rig once filled, so a count of 0 means it never was.
    if (force || keys != presetKeys || presetBox.getNumItems() == 0)
    {
        presetKeys = keys;
        presetBox.clear (juce::dontSendNotification);
        presetNames.clear();
        presetBox.addItem ("Empty rig (no plugins)", emptyRigId);

        const auto addSection = [&] (const juce::String& heading, const juce::String& group)
        {
            // The heading waits for the first match, so a group without presets leaves no heading
            // behind.
            bool headed = false;

            for (const auto& entry : list)
            {
                if (entry.group != group)
                    continue;

                if (! headed)
                {
                    presetBox.addSectionHeading (heading);
                    headed = true;
                }

                // The id is made before the name is added, so it matches the name's index: the
                // third preset gets 102 and is presetNames[2].
                presetBox.addItem (entry.name, firstPresetId + presetNames.size());
                presetNames.add (entry.name);
            }
        };

        for (const auto& group : library.getGroups())
            addSection (group, group);

        addSection (library.getUngroupedLabel(), {});
    }

    // Needed even when the box was not refilled, as the rig itself may have changed. No
    // notification is sent, or choosePreset() would load the preset again.
    syncPresetSelection();
}

void TonmarrFxEditor::syncPresetSelection()
{
    if (! fxProcessor.isRigPresent())
    {
        presetBox.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    // A rig whose source preset is not in the list has no item to select, so its name is written
    // into the box as free text with a note.
    const auto source = fxProcessor.getSourcePresetName();
    const auto index = source.isNotEmpty() ? presetNames.indexOf (source) : -1;

    if (index >= 0)
    {
        presetBox.setSelectedId (firstPresetId + index, juce::dontSendNotification);
        return;
    }

    const auto name = fxProcessor.getRigName();
    presetBox.setText ((name.isNotEmpty() ? name : juce::String ("New rig")) + "  (not in library)", juce::dontSendNotification);
}

void TonmarrFxEditor::refreshControls()
{
    const auto named = fxProcessor.hasScenes();

    for (int i = 0; i < 4; ++i)
    {
        auto& b = sceneButtons[i];
        const auto visible = named && fxProcessor.isSceneNamed (i);
        const auto label = fxProcessor.getSceneLabel (i);
        b.setVisible (visible);
        b.setButtonText (label);
        b.setToggleState (visible && i == fxProcessor.getActiveScene(), juce::dontSendNotification);
        b.setTooltip ("Scene " + label + ": each plugin's settings for this part. Right-click to rename or remove it.");
    }

    addSceneButton.setVisible (fxProcessor.isRigPresent() && fxProcessor.firstUnnamedScene() >= 0);
    reloadButton.setVisible (fxProcessor.isLibraryCopyNewer());

    saveButton.setEnabled (fxProcessor.isRigPresent());
    saveButton.setToggleState (fxProcessor.isEdited(), juce::dontSendNotification);
    const auto source = fxProcessor.getSourcePresetName();
    saveButton.setTooltip (source.isNotEmpty() && fxProcessor.getLibrary()->contains (source)
                               ? "Save this rig to " + source.quoted() + " in your Tonmarr library"
                               : juce::String ("Save this rig as a preset in your Tonmarr library"));

    // Scene buttons that appear or vanish move their neighbours and the hint, so the row is laid
    // out again before painting.
    resized();
    repaint();
}

void TonmarrFxEditor::choosePreset()
{
    // The chosen id is read first, because syncPresetSelection() below sets the box back to the
    // current rig. If the user cancels, nothing else has to be undone.
    const auto id = presetBox.getSelectedId();

    if (! fxProcessor.isEdited())
    {
        applyPresetId (id);
        return;
    }

    // The box shows the playing rig until the replacement is confirmed.
    syncPresetSelection();
    showConfirmPrompt ("Replace the edited rig?",
                       "Your changes to this rig have not been saved to the Tonmarr library. They stay in this project "
                       "only until you choose another preset.",
                       "REPLACE", [this, id] { applyPresetId (id); });
}

void TonmarrFxEditor::applyPresetId (int id)
{
    // Ids that match neither the empty rig nor a listed name do nothing, including the 0 of a box
    // with no selected item.
    if (id == emptyRigId)
        fxProcessor.clearRig();
    else if (id >= firstPresetId && id < firstPresetId + presetNames.size())
        fxProcessor.loadPresetFromLibrary (presetNames[id - firstPresetId]);
}

void TonmarrFxEditor::reloadFromLibrary()
{
    const auto name = fxProcessor.getSourcePresetName();

    // The library is asked again at the click, since the preset may have been removed after the
    // button appeared.
    if (name.isEmpty() || ! fxProcessor.getLibrary()->contains (name))
        return;

    if (! fxProcessor.isEdited())
    {
        fxProcessor.loadPresetFromLibrary (name);
        return;
    }

    showConfirmPrompt ("Reload " + name.quoted() + "?", "Your changes to this rig will be replaced by the preset saved in Tonmarr.",
                       "RELOAD", [this, name] { fxProcessor.loadPresetFromLibrary (name); });
}

void TonmarrFxEditor::saveAction()
{
    const auto name = fxProcessor.getSourcePresetName();

    // A rig that came from a library preset goes back to that name and the rig's own group without
    // a question. Otherwise the dialog asks where to save it. The save button's tooltip is chosen
    // by the same test.
    if (name.isNotEmpty() && fxProcessor.getLibrary()->contains (name))
        fxProcessor.saveToLibrary (name, fxProcessor.getRigGroup());
    else
        menus.showSaveDialog();
}

void TonmarrFxEditor::openApplication()
{
    const auto executable = FxPaths::findApplicationExecutable();

    if (executable == juce::File())
    {
        showNotice ("Open Tonmarr", "Tonmarr FX could not find Tonmarr on this computer. Start Tonmarr once and this "
                                    "button will open it from then on.");
        return;
    }

    writeFxLog ("Opening Tonmarr: " + executable.getFullPathName());

    // startExecutable() returns a text that is empty on success; a failure is only logged, with no
    // notice to the user.
    if (Launcher::startExecutable (executable).isNotEmpty())
        writeFxLog ("  could not start Tonmarr");
}

//==============================================================================
void TonmarrFxEditor::showPrompt (std::unique_ptr<TonmarrFxPrompt> newPrompt, NameCallback onConfirm)
{
    // Replaces, and so deletes, a prompt that is still open; its confirm callback is then not run.
    prompt = std::move (newPrompt);
    auto* shown = prompt.get();
    juce::Component::SafePointer<TonmarrFxEditor> safe (this);

    shown->confirmButton.onClick = [safe, shown, onConfirm]
    {
        const auto name = shown->hasNameField ? shown->nameEditor.getText().trim() : juce::String();
        // Index 0 is the entry for no group and -1 means nothing is selected; both pass on an
        // empty group name.
        const auto group = shown->hasGroupField && shown->groupBox.getSelectedItemIndex() > 0 ? shown->groupBox.getText()
                                                                                             : juce::String();
        shown->setVisible (false);

        // The prompt owns the button whose handler is running, so deleting it here would destroy
        // this lambda during its own call. It is hidden at once and deleted one message later,
        // with the name and group already copied out.
        juce::MessageManager::callAsync ([safe, shown, onConfirm, name, group]
        {
            if (safe == nullptr)
                return;

            // A newer prompt may have taken its place in the meantime and must stay. The old
            // pointer is only compared, never followed. The reset comes before onConfirm, so that
            // the callback can open a prompt of its own.
            if (safe->prompt.get() == shown)
                safe->prompt.reset();

            if (onConfirm != nullptr)
                onConfirm (name, group);
        });
    };

    shown->cancelButton.onClick = [safe, shown]
    {
        shown->setVisible (false);

        juce::MessageManager::callAsync ([safe, shown]
        {
            if (safe != nullptr && safe->prompt.get() == shown)
                safe->prompt.reset();
        });
    };

    addAndMakeVisible (*shown);
    shown->setBounds (getLocalBounds());
    shown->toFront (true);

    if (shown->hasNameField)
        shown->nameEditor.grabKeyboardFocus();
    else
        shown->grabKeyboardFocus();
}

void TonmarrFxEditor::showConfirmPrompt (const juce::String& title, const juce::String& message,
                                         const juce::String& confirmText, std::function<void()> onConfirm)
{
    showPrompt (std::make_unique<TonmarrFxPrompt> (title, message, confirmText, "CANCEL"),
                [onConfirm] (const juce::String&, const juce::String&) { if (onConfirm != nullptr) onConfirm(); });
}

void TonmarrFxEditor::showNotice (const juce::String& title, const juce::String& message)
{
    showPrompt (std::make_unique<TonmarrFxPrompt> (title, message, "OK", juce::String()), {});
}

//==============================================================================
void TonmarrFxEditor::rebuildRows()
{
    // Cleared first because setSize() below can reach layoutRows(), which would otherwise post a
    // second rebuild.
    rowsStale = false;
    chainList->rebuild (fxProcessor.getChain().getNumSlots());

    if (getWidth() > 0)
    {
        const auto height = heightFor (fxProcessor, fxProcessor.getChain().getNumSlots());

        if (height != getHeight())
            setSize (editorWidth, height);
    }

    // setSize() lays the rows out only if the size changes, so new rows in an unchanged window
    // need this call.
    layoutRows();
    repaint();
}

void TonmarrFxEditor::layoutRows()
{
    chainList->layout (chainViewport.getMaximumVisibleWidth(), addPluginButton);

    // Changes that came during a drag: the rows are rebuilt once it ended,
    // one message later (this may run inside the dragged row's own handler).
    if (rowsStale && ! isDraggingRow())
    {
        // Cleared before posting, so further layouts until the message arrives do not queue more
        // rebuilds. The SafePointer covers an editor closed in between.
        rowsStale = false;
        juce::Component::SafePointer<TonmarrFxEditor> safe (this);
        juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->rebuildRows(); });
    }
}
