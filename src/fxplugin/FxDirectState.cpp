/*
 * Hands the component part of a saved VST3 state directly to the hosted plug-in's component,
 * without going through the instance's own state call. apply() finds the component through an
 * extensions visitor, unpacks the "IComponent" text of the state's XML into bytes and lets the
 * component read them from a stream on the stack. The stream and its bytes last only for that one
 * setState call, so the plug-in must not keep the stream afterwards.
 */
#include "fxplugin/FxDirectState.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <atomic>
#include <cstring>

namespace
{
    // A read-only stream over the component's bytes, for the one call.
    class ReadStream : public Steinberg::IBStream
    {
    public:
        explicit ReadStream (const juce::MemoryBlock& b) : bytes (b) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid)
                || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream_iid))
            {
                // The caller receives a counted reference, as the interface rules require, and is
                // expected to release it.
                addRef();
                *obj = this;
                return Steinberg::kResultOk;
            }

            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        // Lives on the caller's stack: counted, never deleted.
        Steinberg::uint32 PLUGIN_API addRef() override    { return ++references; }
        // Only reports the count; reaching 0 destroys nothing, since the stack frame in apply()
        // owns the object.
        Steinberg::uint32 PLUGIN_API release() override   { return --references; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
        {
            // Cut to what is left: with 10 bytes and the position at 8, a request for 4 delivers
            // 2. A zero or negative request delivers none.
            const auto count = numBytes > 0 ? (Steinberg::int32) juce::jmin ((juce::int64) numBytes, size() - position) : 0;

            if (count > 0)
                std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) count);

            position += count;

            if (numBytesRead != nullptr)
                *numBytesRead = count;

            // The end of the data is no error: the caller learns of it from a count below the one
            // it asked for.
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override
        {
            if (numBytesWritten != nullptr)
                *numBytesWritten = 0;

            return Steinberg::kResultFalse;
        }

        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
        {
            // The -1 marks an unknown mode, which the next check rejects together with targets
            // before the start. A rejected seek leaves the position unchanged.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : mode == kIBSeekEnd ? size() : -1;

            if (base < 0 || base + pos < 0)
                return Steinberg::kInvalidArgument;

            // Targets past the end stop at the end, so read() never finds a negative remainder. In
            // 10 bytes, -4 from the end gives 6, and 20 further from there gives 10.
            position = juce::jmin (base + pos, size());

            if (result != nullptr)
                *result = position;

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
        {
            if (pos == nullptr)
                return Steinberg::kInvalidArgument;

            *pos = position;
            return Steinberg::kResultTrue;
        }

    private:
        // Signed, so that differences and negative offsets in read() and seek() work without
        // unsigned wrap-around.
        juce::int64 size() const noexcept      { return (juce::int64) bytes.getSize(); }

        const juce::MemoryBlock& bytes;
        juce::int64 position = 0;
        std::atomic<Steinberg::uint32> references { 1 };
    };

    // The component of a hosted VST3 plug-in; none for another format.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override   { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };
}

bool FxDirectState::apply (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    ComponentOf found;
    plugin.getExtensions (found);
    auto* component = found.component;
    // Gives null when the data is not in JUCE's binary XML form. part points into this tree, so
    // xml has to live until its text has been decoded.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* part = xml != nullptr && xml->hasTagName ("VST3PluginState") ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock bytes;

    // The order matters: part is tested before its text is read. The text must be in MemoryBlock's
    // own encoding, which starts with the byte count and is not standard Base64.
    if (component == nullptr || part == nullptr || ! bytes.fromBase64Encoding (part->getAllSubText()))
        return false;

    ReadStream stream (bytes);
    const auto result = component->setState (&stream);
    // Any other result, including a plug-in that does not implement the call, is reported as not
    // applied.
    return result == Steinberg::kResultOk;
}
