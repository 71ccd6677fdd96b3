#pragma once

#include "fxplugin/FxSceneLabels.h"
#include "fxplugin/FxSceneQueue.h"
#include "rig/Preset.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

struct FxSlotTracking;
class PluginChain;

// The scenes of the rig Tonmarr FX plays: their names and labels, the
// `scene` parameter the DAW automates (with the queue of the scenes it asks
// for), switching every live slot to a scene and putting them all back when
// one refuses, naming and removing scenes, and the slots' scene markers.
//
// The processor owns it, is its Host and holds the rig, the chain and the
// slot tracking it works on. The DAW's parameter changes may arrive on any
// thread (parameterChanged); everything else runs on the message thread,
// the changes of the rig under the processor lock, except the switches of an
// offline render whose message thread does not run: those the render thread
// makes itself (StatePath::direct), under the same lock.
class FxRigScenes
{
public:
    // What the scenes ask of the processor.
    struct Host
    {
        virtual ~Host() = default;
        virtual bool isRigPresent() const = 0;
        virtual bool isLiveSlot (int slot) const = 0;
        virtual juce::String getSlotTitle (int slot) const = 0;
        virtual void resetEditBaseline() = 0;
        virtual void updateLatencyAndTail() = 0;
        virtual void markEdited() = 0;
        virtual void setStatus (const juce::String& text, int severity) = 0;
        virtual void log (const juce::String& text) const = 0;
        // One change message: the editor refreshes.
        virtual void send() = 0;
        // The same for a change made off the message thread: sent, with the
        // state built anew, once that thread runs.
        virtual void sendLater() = 0;
        // The scene labels changed: the DAW shows the parameter's names again.
        virtual void sceneLabelsChanged() = 0;
        // A scene request waits for the message thread.
        virtual void requestSceneUpdate() = 0;
    };

    FxRigScenes (Host& host, Preset& rig, PluginChain& chain, FxSlotTracking& tracking, juce::CriticalSection& processorLock);

    // The `scene` parameter, for the processor to add; made once.
    std::unique_ptr<juce::AudioParameterChoice> createParameter();
    juce::AudioParameterChoice* getParameter() const noexcept  { return parameter; }
    const FxSceneQueue& getRequests() const noexcept           { return requests; }

    // How a switch sets the plug-ins' states: through their host on the
    // message thread, or on the calling thread straight through each
    // plug-in's component (FxDirectState), the hosted plug-ins' edit being
    // known from the last one rather than read.
    enum class StatePath { host, direct };

    // The parameter moved (any thread).
    void parameterChanged (float newValue);
    // Switches to the scenes the DAW asked for, in order; one thread at a time.
    // Through the host it first gives the plug-ins switched directly their
    // states again, the host's way.
    void applyRequests (StatePath path = StatePath::host);

    void switchScene (int scene, StatePath path = StatePath::host);
    juce::String renameScene (int scene, const juce::String& name);
    void removeScene (int scene);

    juce::StringArray sceneNames() const;
    bool hasScenes() const;
    bool isSceneNamed (int scene) const;
    int firstUnnamedScene() const;
    juce::String getSceneLabel (int scene) const;
    bool slotHasSceneMarker (int slot) const;

    void updateSceneMarkers();
    void markSceneSlot (int slot);
    void refreshSceneLabels();
    // The parameter shows the active scene, without a request of its own.
    void syncSceneParameter();

private:
    void rollBackScene (int failedSlot, int from, int to, StatePath path);
    // After a switch: what each slot now plays becomes its edit baseline.
    void rebase (StatePath path);
    void resyncDirectSwitches();

    static constexpr int numScenes = Preset::numScenes;

    Host& host;
    Preset& rig;
    PluginChain& chain;
    FxSlotTracking& tracking;
    juce::CriticalSection& processorLock;

    std::shared_ptr<FxSceneLabels> labels { std::make_shared<FxSceneLabels>() };
    juce::AudioParameterChoice* parameter = nullptr;
    FxSceneQueue requests;
    // A switch set states directly since the host last set them (the lock's).
    bool switchedDirectly = false;
    // The thread that moves the parameter itself, whose echo is no request.
    std::atomic<juce::Thread::ThreadID> settingParameter { nullptr };

    JUCE_DECLARE_NON_COPYABLE (FxRigScenes)
};
