#include "audio/ChainSlot.h"
#include "platform/FaultGuard.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
    bool isFault (int guardResult) noexcept { return guardResult != 0; }
}

// The plug-in library of a faulted instance stays mapped for the rest of the
// run: JUCE unloads VST3 modules at shutdown, which would run the abandoned
// instance's threads and destructors out of unmapped code.
void ChainSlot::pinLibrary (const juce::PluginDescription& description)
{
   #if JUCE_LINUX
    const juce::File bundle (description.fileOrIdentifier.startsWithChar ('/') ? description.fileOrIdentifier
                                                                                : juce::String());

    if (bundle == juce::File())
        return;

    auto libraries = bundle.isDirectory() ? bundle.findChildFiles (juce::File::findFiles, true, "*.so")
                                          : juce::Array<juce::File> { bundle };

    for (const auto& library : libraries)
        if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            (void) handle;   // deliberately never closed
   #else
    juce::ignoreUnused (description);
   #endif
}

void ChainSlot::watchChanges()
{
    if (instance != nullptr && changes == nullptr)
    {
        changes = std::make_unique<ChangeWatch>();
        instance->addListener (changes.get());
    }
}

ChainSlot::~ChainSlot()
{
    if (crashed.load())
    {
        // The plug-in faulted: its memory and locks are in an unknown state, so
        // it is abandoned on purpose rather than deleted (deleting calls into it).
        pinLibrary (description);
        (void) instance.release();
        (void) changes.release();   // the abandoned plug-in may still report to it
        return;
    }

    // Stopped and released before it is deleted, on every path.
    release();

    if (instance != nullptr && changes != nullptr && ! crashed.load())
        instance->removeListener (changes.get());

    if (crashed.load())
    {
        pinLibrary (description);
        (void) instance.release();
        (void) changes.release();   // the abandoned plug-in may still report to it
        return;
    }

    if (instance != nullptr)
    {
        // JUCE's VST3 host lets go of a plug-in's component before its audio
        // processor interface; a plug-in that counts the two apart then finds
        // its processor still held and keeps the component until its module
        // unloads. One more reference on the component, dropped after the
        // delete, makes the component the last thing released. (Modules stay
        // loaded until the end of the process.)
        Steinberg::Vst::IComponent* component = nullptr;

        if (description.pluginFormatName == "VST3")
            component = static_cast<Steinberg::Vst::IComponent*> (instance->getPlatformSpecificData());

        // A fault while being deleted leaves whatever remains abandoned.
        auto* doomed = instance.release();
        (void) FaultGuard::call ([doomed, component]
        {
            if (component != nullptr)
                component->addRef();

            delete doomed;

            if (component != nullptr)
                component->release();
        });
    }
}

bool ChainSlot::setBusLayout (int inputs, int outputs)
{
    auto& plugin = *instance;
    auto layout = plugin.getBusesLayout();

    for (auto& bus : layout.inputBuses)
        bus = juce::AudioChannelSet::disabled();

    for (auto& bus : layout.outputBuses)
        bus = juce::AudioChannelSet::disabled();

    if ((inputs > 0 && layout.inputBuses.isEmpty()) || layout.outputBuses.isEmpty())
        return false;

    if (inputs > 0)
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (inputs);

    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (outputs);

    return plugin.checkBusesLayoutSupported (layout) && plugin.setBusesLayout (layout);
}

juce::String ChainSlot::prepare (double rate, int block, int channels, juce::AudioPlayHead* playHead,
                                std::atomic<bool>& crashedFlag)
{
    if (instance == nullptr || crashed.load())
        return {};

    auto& plugin = *instance;
    plugin.setPlayHead (playHead);

    if (rate <= 0.0)
        return {};

    juce::String error;
    bool done = false;

    const auto guard = FaultGuard::call ([&]
    {
        int acceptedOutputs = 0;

        if (! instrument)
        {
            for (const int count : { juce::jmin (channels, 2), 1 })
            {
                if (count > 0 && setBusLayout (count, count))
                {
                    acceptedOutputs = count;
                    break;
                }
            }
        }
        else
        {
            for (const int outputs : { 2, 1 })
            {
                juce::Array<int> inputCounts { 0 };

                if (plugin.getBusCount (true) > 0)
                    if (const auto current = plugin.getMainBusNumInputChannels(); current < 3)
                        inputCounts.addIfNotAlreadyThere (current);

                inputCounts.addIfNotAlreadyThere (2);
                inputCounts.addIfNotAlreadyThere (1);

                for (const auto inputs : inputCounts)
                {
                    if (inputs <= outputs && setBusLayout (inputs, outputs))
                    {
                        acceptedOutputs = outputs;
                        break;
                    }
                }

                if (acceptedOutputs > 0)
                    break;
            }
        }

        if (acceptedOutputs == 0)
        {
            error = "Plugin does not support a compatible mono or stereo main-bus layout";
            return;
        }

        mainBusChannels = acceptedOutputs;
        plugin.setRateAndBufferSizeDetails (rate, block);
        plugin.prepareToPlay (rate, block);
        plugin.reset();
        done = true;
    });

    if (guard > 0)
    {
        // A real fault, not an exception: never touch it again.
        crashed.store (true);
        crashedFlag.store (true);
    }

    if (isFault (guard))
        return "Plugin failed while preparing to play";

    prepared = done;
    return error;
}

void ChainSlot::release()
{
    if (instance != nullptr && prepared && ! crashed.load())
    {
        auto* plugin = instance.get();

        if (FaultGuard::call ([plugin] { plugin->releaseResources(); }) > 0)
            crashed.store (true);
    }

    prepared = false;
}

bool ChainSlot::applyState (const juce::MemoryBlock& state, StateSetter setter)
{
    if (state.isEmpty() || instance == nullptr || crashed.load())
        return true;

    auto* plugin = instance.get();
    bool taken = true;
    const auto guard = FaultGuard::call ([&]
    {
        if (setter != nullptr)
            taken = setter (*plugin, state);
        else
            plugin->setStateInformation (state.getData(), (int) state.getSize());
    });

    if (guard > 0)
        crashed.store (true);

    return ! isFault (guard) && taken;
}
