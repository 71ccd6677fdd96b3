/*
 * Gives tests real VST3 plug-ins to load, states to feed them, and guards for things that
 * processes share. Plug-ins come from scan(), on which both PluginKit and loadPlugin() build. The
 * state helpers work on one nested format: an XML wrapper whose IComponent child holds the
 * plug-in's own block as base64, and for the Gain fixture that block is XML again. Setup problems
 * in get() and loadPlugin() are recorded without stopping the test, so callers go on with an empty
 * description or a null instance. The guard classes acquire in the constructor and give back in
 * the destructor.
 */
#include "support/TestSupport.h"
#include "audio/PluginChain.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport
{
juce::File fixture (const juce::String& name)
{
    return juce::File (TONMARR_FIXTURES_DIR).getChildFile (name + ".vst3");
}

PluginKit::PluginKit (std::initializer_list<const char*> names)
{
    // The manager takes ownership of the raw pointer, so it must not be deleted here.
    formats.addFormat (new juce::VST3PluginFormat());

    // addType copies the description, which matters because the array from scan() deletes its
    // entries when the inner loop ends.
    for (auto* name : names)
        for (auto* d : scan (fixture (name)))
            known.addType (*d);
}

juce::PluginDescription PluginKit::get (const juce::String& name) const
{
    for (const auto& d : known.getTypes())
        if (d.name == name)
            return d;

    ADD_FAILURE() << name << " was not scanned";
    return {};
}

juce::File fxBundle()      { return juce::File (TONMARR_FX_BUNDLE); }
juce::File appExecutable() { return juce::File (TONMARR_APP_EXECUTABLE); }

juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, bool prepare)
{
    auto found = scan (bundle);

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not create " << bundle.getFullPathName() << ": " << error;
        return {};
    }

    // The bus layout has to be settled before prepareToPlay, which sets the plug-in up for that
    // layout.
    if (prepare)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

juce::MemoryBlock ownState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock wrapped, own;
    plugin.getStateInformation (wrapped);

    // A state that is not JUCE's binary XML, or has no IComponent child, leaves the result empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            own.fromBase64Encoding (component->getAllSubText());

    return own;
}

juce::MemoryBlock gainFixtureState (PluginKit& kit, float gain)
{
    PluginChain chain (PluginChain::guitar);
    chain.setPluginLookup (PluginChain::lookupIn (kit.known));
    EXPECT_EQ (chain.insertPlugin (kit.get ("TonmarrTestGain"), kit.formats, {}, false, -1), "");
    // EXPECT_EQ does not stop on a failed insertion, so the instance can be null here. Parameter
    // values run from 0 to 1 over the gain's 0 to 2: a gain of 1.0 is set as 0.5.
    if (auto* instance = chain.getInstance (0))
        instance->getParameters()[0]->setValueNotifyingHost (gain / 2.0f);
    juce::MemoryBlock state;
    chain.getSlotState (0, state);
    return state;
}

// Unwraps both layers, then reads the attribute. A failure at either layer or a missing attribute
// gives -1, which lies outside the gain's range.
float gainInFixtureState (const juce::MemoryBlock& state)
{
    juce::MemoryBlock own;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            own.fromBase64Encoding (component->getAllSubText());

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize()))
        return (float) xml->getDoubleAttribute ("gain", -1.0);

    return -1.0f;
}

juce::MemoryBlock refusedGainFixtureState (PluginKit& kit)
{
    auto state = gainFixtureState (kit, 1.0f);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

    juce::MemoryBlock own;
    if (component != nullptr)
        own.fromBase64Encoding (component->getAllSubText());

    auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());

    // Catches a missing wrapper or component too: own then stays empty and yields no XML. Past
    // this check both pointers are non-null.
    if (xml == nullptr)
    {
        ADD_FAILURE() << "the Gain fixture's state has no plug-in part";
        return state;
    }

    xml->setAttribute ("refuse", 1);
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (*xml, inner);
    // addTextElement appends, so the old text must go first or getAllSubText() would later return
    // two base64 texts joined together.
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());

    juce::MemoryBlock refused;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, refused);
    return refused;
}

// The predicate is tested before the clock, so it runs at least once even with a timeout of 0.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Blocks until the lock is free. The file is named after the digits of DISPLAY, so ":99" gives
// tonmarr-tests-clipboard-99.lock.
ClipboardLock::ClipboardLock()
{
    // One lock file for every test process that shares the display.
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).retainCharacters ("0123456789");
    const auto path = "/tmp/tonmarr-tests-clipboard-" + display + ".lock";
    // O_CLOEXEC keeps programs started meanwhile from inheriting the descriptor, which would hold
    // the lock beyond this object's close().
    fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (fd >= 0)
        ::flock (fd, LOCK_EX);
}

ClipboardLock::~ClipboardLock()
{
    if (fd >= 0)
        ::close (fd);
}

ScopedEnv::ScopedEnv (const char* n, const juce::String& value) : name (n)
{
    // The old value is copied before setenv, which may invalidate getenv's pointer. hadValue tells
    // an unset variable from an empty one.
    if (auto* old = std::getenv (n))
    {
        hadValue = true;
        oldValue = old;
    }

    ::setenv (n, value.toRawUTF8(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue)
        ::setenv (name.c_str(), oldValue.c_str(), 1);
    else
        ::unsetenv (name.c_str());
}

TempFolder::TempFolder()
{
    // mkdtemp: tests run in parallel processes, so the name must be taken atomically.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("tonmarr-test-XXXXXX").getFullPathName().toStdString();

    // mkdtemp writes the chosen name over the X's in pattern, so the path is read only after the
    // call.
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);
    else
        ADD_FAILURE() << "cannot create a temporary folder";
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}
}
