/*
 * Keeps an audio device selection panel in step with the device manager and undoes choices that
 * leave no device open. A choice in one of the selector's boxes first reaches the panel, which
 * remembers the current setup, lets JUCE open the new one, and checks the result in a posted
 * message. Change messages from the manager take two paths: the selector subclass queues a new
 * customisation and has its new boxes watched, while the panel pairs the input with a new output
 * and refreshes the hint and the input choice. The flag reopening and the stored output name keep
 * the panel's own changes from starting these steps again.
 */
#include "ui/AudioSettingsPanel.h"
#include "app/Diagnostics.h"
#include "settings/AudioSetupHelpers.h"
#include "look/Palette.h"
#include "look/UiFonts.h"

namespace
{
    const juce::String noMidiOutput ("No MIDI output");

    // Visits depth first, each component before its children. The same fn object goes down the
    // recursion, so what it captures by reference is shared across the whole tree.
    template <typename Fn>
    void forEachDescendant (juce::Component& parent, Fn&& fn)
    {
        for (auto* child : parent.getChildren())
        {
            fn (*child);
            forEachDescendant (*child, fn);
        }
    }

    // The MIDI output box: the one the "MIDI Output:" label is attached to, or one inside it.
    juce::ComboBox* findMidiOutputBox (juce::Component& selector)
    {
        // Only direct children are searched for the label. The result is nullptr when the selector
        // shows no MIDI output, so callers must check it or merely compare it.
        for (auto* child : selector.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().contains ("MIDI Output"))
                if (auto* attached = label->getAttachedComponent())
                {
                    if (auto* box = dynamic_cast<juce::ComboBox*> (attached))
                        return box;

                    for (auto* inner : attached->getChildren())
                        if (auto* box = dynamic_cast<juce::ComboBox*> (inner))
                            return box;
                }

        return nullptr;
    }

    // The output name wins over the input name: output "USB" under JACK gives "USB" (JACK) with
    // the quotes kept, and two empty names give: a JACK device.
    juce::String describeDevice (const juce::String& typeName, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
    {
        const auto name = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;
        return name.isNotEmpty() ? "\"" + name + "\" (" + typeName + ")" : "a " + typeName + " device";
    }

    //==============================================================================
    // JUCE's selector, customised again after every rebuild of its controls:
    // "No MIDI output" for the empty MIDI output, and the shorter list of
    // buffer sizes. onRebuilt runs after each customisation.
    class PolishedAudioDeviceSelector : public juce::AudioDeviceSelectorComponent,
                                        private juce::AsyncUpdater
    {
    public:
        // JUCE shows its input channel list only when the device has more inputs than the minimum,
        // so a minimum of 256 keeps that list hidden. The output list allows 0 to 2 channels.
        explicit PolishedAudioDeviceSelector (juce::AudioDeviceManager& manager)
            : juce::AudioDeviceSelectorComponent (manager, 256, 256, 0, 2, true, true, true, false),
              devices (manager)
        {
            customise();
            devices.addChangeListener (&deviceChanges);
        }

        // The listener goes first, so that no change message can queue another update after the
        // pending one is cancelled.
        ~PolishedAudioDeviceSelector() override
        {
            devices.removeChangeListener (&deviceChanges);
            cancelPendingUpdate();
        }

        std::function<void()> onRebuilt;

    private:
        // A separate listener, because the base class already handles the manager's changes
        // itself. Posting an update instead of customising here lets the base rebuild its controls
        // first, whatever order the listeners are called in.
        struct DeviceChanges : public juce::ChangeListener
        {
            explicit DeviceChanges (PolishedAudioDeviceSelector& s) : selector (s) {}
            void changeListenerCallback (juce::ChangeBroadcaster*) override   { selector.triggerAsyncUpdate(); }
            PolishedAudioDeviceSelector& selector;
        };

        void handleAsyncUpdate() override
        {
            customise();

            if (onRebuilt != nullptr)
                onRebuilt();
        }

        void customise()
        {
            captionMidiOutput();
            shortenBufferSizes();
        }

        void captionMidiOutput()
        {
            // The item with id -1 is JUCE's entry for no device. Without it there is nothing to
            // rename.
            auto* box = findMidiOutputBox (*this);
            if (box == nullptr || box->indexOfItemId (-1) < 0)
                return;

            // JUCE leaves the box without a selection when there is no default output.
            const auto showingNone = box->getSelectedId() == -1 || box->getSelectedId() == 0;
            // Renaming the item does not alter the text the box displays, so a box showing the
            // empty choice needs setText as well. It sends no notification, as nothing was chosen.
            box->changeItemText (-1, noMidiOutput);

            if (showingNone)
                box->setText (noMidiOutput, juce::dontSendNotification);
        }

        void shortenBufferSizes()
        {
            juce::ComboBox* box = nullptr;

            // The box sits deeper than the selector's direct children, so the whole tree is
            // searched. The first label with exactly this text and an attached combo box decides.
            forEachDescendant (*this, [&] (juce::Component& c)
            {
                if (auto* label = dynamic_cast<juce::Label*> (&c); box == nullptr && label != nullptr
                                                                   && label->getText() == "Audio buffer size:")
                    box = dynamic_cast<juce::ComboBox*> (label->getAttachedComponent());
            });

            if (box == nullptr)
                return;

            // Ids and texts are copied as parallel arrays because clear() below empties the box.
            // JUCE uses the buffer size in samples as the item id.
            juce::Array<int> ids;
            juce::StringArray texts;

            for (int i = 0; i < box->getNumItems(); ++i)
            {
                ids.add (box->getItemId (i));
                texts.add (box->getItemText (i));
            }

            const auto choices = AudioSetupHelpers::getBufferSizeChoices (ids, box->getSelectedId());

            // Equal counts mean that nothing is to be dropped, so a list that is already short is
            // left alone when this runs again.
            if (choices.size() == ids.size())
                return;

            // Clearing also wipes the displayed text. Setting it again at the end reselects the
            // matching item, silently, so the device is not reopened.
            const auto text = box->getText();
            box->clear (juce::dontSendNotification);

            for (int i = 0; i < ids.size(); ++i)
                if (choices.contains (ids[i]))
                    box->addItem (texts[i], ids[i]);

            box->setText (text, juce::dontSendNotification);
        }

        juce::AudioDeviceManager& devices;
        DeviceChanges deviceChanges { *this };
    };
}

//==============================================================================
AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    hintLabel.setFont (uiFont (12.0f));
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    addAndMakeVisible (hintLabel);

    inputLabel.setText ("Input channel:", juce::dontSendNotification);
    inputLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (inputLabel);

    // Held by its concrete type until onRebuilt is set, as the selector member only knows the JUCE
    // base class.
    auto polished = std::make_unique<PolishedAudioDeviceSelector> (deviceManager);
    polished->onRebuilt = [this] { selectorRebuilt(); };
    selector = std::move (polished);

    inputChoice.setComponentID ("audioInputChannel");
    inputChoice.setTooltip ("The input your guitar is plugged into. Choose 1 + 2 only for a stereo source.");
    inputChoice.onChange = [this] { inputChoiceChanged(); };
    addAndMakeVisible (inputChoice);

    addAndMakeVisible (*selector);
    selector->addComponentListener (this);
    deviceManager.addChangeListener (this);

    // Recorded before the first change message arrives, so that the output already open is not
    // taken for a new one and paired. The first selectorRebuilt is called by hand because the
    // selector customised itself before onRebuilt was set.
    outputDeviceName = deviceManager.getAudioDeviceSetup().outputDeviceName;
    selectorRebuilt();
    refreshHint();
    refreshInputChoice();
}

AudioSettingsPanel::~AudioSettingsPanel()
{
    deviceManager.removeChangeListener (this);
    selector->removeComponentListener (this);
}

void AudioSettingsPanel::fitToSelector()
{
    // The selector starts below the two rows at the top, so its bottom edge is the panel height
    // needed. setSize leads through resized and componentMovedOrResized back to here, and the
    // comparison with the current height ends that loop.
    const auto bottom = selector->getBottom();

    if (bottom > 0 && bottom != getHeight())
        setSize (getWidth(), bottom);
}

//==============================================================================
void AudioSettingsPanel::refreshHint()
{
    // A failure hides the driver hint until failureText is cleared by the next choice, so later
    // change messages cannot overwrite it.
    if (failureText.isNotEmpty())
    {
        hintLabel.setText (failureText, juce::dontSendNotification);
        return;
    }

    juce::Array<AudioSetupHelpers::DeviceTypeSummary> types;

    // Passing false counts the output devices of each type.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        types.add ({ type->getTypeName(), type->getDeviceNames (false).size() });

    auto* device = deviceManager.getCurrentAudioDevice();
    hintLabel.setText (AudioSetupHelpers::describeDriverChoice (deviceManager.getCurrentAudioDeviceType(),
                                                                device != nullptr ? device->getName() : juce::String(), types),
                       juce::dontSendNotification);
}

void AudioSettingsPanel::refreshInputChoice()
{
    // Cleared silently so that refilling does not count as a choice. With no device open the box
    // stays empty and is disabled.
    inputChoice.clear (juce::dontSendNotification);

    if (auto* device = deviceManager.getCurrentAudioDevice())
        AudioSetupHelpers::fillInputChannelCombo (inputChoice, *device);

    inputChoice.setEnabled (inputChoice.getNumItems() > 0);
}

void AudioSettingsPanel::inputChoiceChanged()
{
    auto setup = deviceManager.getAudioDeviceSetup();
    // Only the input channels of the current setup are replaced. The default flag must be off, or
    // the manager would use its default channels instead of this mask.
    setup.inputChannels = AudioSetupHelpers::channelMaskForComboId (inputChoice.getSelectedId());
    setup.useDefaultInputChannels = false;

    failureText.clear();
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
    {
        // The hint takes only the first line of the error, while the log gets all of it.
        failureText = "Could not switch the input on: " + error.upToFirstOccurrenceOf ("\n", false, false);
        Diagnostics::log ("Audio input channel not changed: " + error);
        refreshHint();
    }
}

void AudioSettingsPanel::selectorRebuilt()
{
    // Each choice in the selector is watched (before JUCE acts on it) so that one
    // that leaves no device open can be undone. The MIDI output opens no audio device.
    auto* midiOutput = findMidiOutputBox (*selector);

    // Rebuilt boxes are new objects without this listener. Boxes that survived are not called
    // twice, since JUCE ignores a listener it already has.
    forEachDescendant (*selector, [&] (juce::Component& c)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box != midiOutput)
            box->addListener (this);
    });
}

void AudioSettingsPanel::comboBoxChanged (juce::ComboBox*)
{
    if (reopening)
        return;

    // Copied now, while the manager still describes the old device, and captured by value for the
    // later check. The SafePointer covers a panel closed before the message runs.
    OpenDevice before { deviceManager.getCurrentAudioDeviceType(), deviceManager.getAudioDeviceSetup(),
                        deviceManager.getCurrentAudioDevice() != nullptr };
    failureText.clear();

    // JUCE's own handler runs after this and opens the choice at once.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<AudioSettingsPanel> (this), before]
    {
        if (self != nullptr)
            self->checkChoiceOpened (before);
    });
}

void AudioSettingsPanel::checkChoiceOpened (const OpenDevice& before)
{
    // With no device open before there is nothing to go back to, and with one open now the choice
    // worked.
    if (! before.open || deviceManager.getCurrentAudioDevice() != nullptr)
        return;

    // Both descriptions are made before the reopening below replaces the failed setup in the
    // manager.
    const auto attempted = describeDevice (deviceManager.getCurrentAudioDeviceType(), deviceManager.getAudioDeviceSetup());
    const auto previous = describeDevice (before.typeName, before.setup);

    juce::String error;
    {
        // Box changes made during this block are ignored. The manager's change messages arrive
        // after it, when the guard is gone, which is why outputDeviceName is updated by hand
        // below.
        const juce::ScopedValueSetter<bool> guard (reopening, true);

        // The type comes first, because the device names in a setup are looked up within the
        // current type.
        if (deviceManager.getCurrentAudioDeviceType() != before.typeName)
            deviceManager.setCurrentAudioDeviceType (before.typeName, true);

        error = deviceManager.setAudioDeviceSetup (before.setup, true);
    }

    // The device that is back keeps its own input: no pairing for it.
    outputDeviceName = deviceManager.getAudioDeviceSetup().outputDeviceName;

    // An empty error is not enough, since a setup without device names succeeds and opens nothing.
    // Capitalising turns "a JACK device" into "A JACK device" and leaves a leading quote as it is.
    if (error.isEmpty() && deviceManager.getCurrentAudioDevice() != nullptr)
        failureText = "Could not open " + attempted + ". " + previous.substring (0, 1).toUpperCase() + previous.substring (1)
                    + " is open again.";
    else
        failureText = "Could not open " + attempted + ", nor " + previous + " again.";

    Diagnostics::log ("Audio device choice did not open: " + failureText);
    refreshHint();
    refreshInputChoice();
}

//==============================================================================
void AudioSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto setup = deviceManager.getAudioDeviceSetup();

    if (setup.outputDeviceName != outputDeviceName)
    {
        // Stored before the pairing, so the change message that the pairing causes finds the same
        // name and does not pair again. Changes of rate, buffer size or input leave the input
        // device alone.
        outputDeviceName = setup.outputDeviceName;
        auto* type = deviceManager.getCurrentDeviceTypeObject();

        if (type == nullptr)
            type = deviceManager.getAvailableDeviceTypes()[0];

        if (! reopening && type != nullptr && AudioSetupHelpers::pairInputWithOutputDevice (setup, *type))
        {
            // The setup is a local copy, so the pairing takes effect only here.
            const auto error = deviceManager.setAudioDeviceSetup (setup, true);

            if (error.isNotEmpty())
                Diagnostics::log ("Audio input not paired with the output " + setup.outputDeviceName + ": " + error);
        }
    }

    refreshHint();
    refreshInputChoice();
}

void AudioSettingsPanel::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c == selector.get() && wasResized)
        fitToSelector();
}

void AudioSettingsPanel::resized()
{
    auto r = getLocalBounds();
    const auto x0 = r.getX();
    const auto w = r.getWidth();

    // Both rows shrink to what is left in a low panel, and jmax keeps the sizes from going
    // negative.
    const auto top = r.removeFromTop (juce::jmin (r.getHeight(), 30));
    hintLabel.setBounds (x0 + 16, top.getY() + 6, juce::jmax (0, w - 32), juce::jmax (0, top.getHeight() - 12));

    // The column in which JUCE's selector right-aligns its captions.
    const auto border = inputLabel.getBorderSize();
    const auto labelWidth = (int) std::ceil (getLookAndFeel().getLabelFont (inputLabel).getStringWidthFloat ("Active output channels:"))
                          + border.getLeftAndRight() + 16;

    const auto strip = r.removeFromTop (juce::jmin (r.getHeight(), 30));
    const auto rowHeight = juce::jmax (0, strip.getHeight() - 6);
    inputLabel.setBounds (juce::jmin (x0, labelWidth), strip.getY(), juce::jmax (0, labelWidth - x0), rowHeight);
    inputChoice.setBounds (juce::jmin (labelWidth, w - 16), strip.getY(), juce::jmax (0, w - 16 - labelWidth), rowHeight);

    // The selector's controls run from 0.35 of its width over 0.6 of it: they
    // start at the label column and end 16 px from the right, under the input choice.
    const auto selectorWidth = juce::roundToInt ((w - labelWidth - 16) / 0.6);
    // The height of 1000 is only room to lay out in; the selector then takes its own height and
    // the panel follows.
    selector->setBounds (labelWidth - juce::roundToInt (selectorWidth * 0.35), r.getY(), juce::jmax (0, selectorWidth), 1000);
}
