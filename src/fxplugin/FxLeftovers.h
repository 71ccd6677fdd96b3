#pragma once

#include "audio/PluginChain.h"
#include "fxplugin/FxMessageLink.h"
#include "fxplugin/HostedEditorWindows.h"

#include <memory>

// What a processor destroyed off the message thread leaves to it: the
// hosted windows (closed first), the plug-ins and the message link. A
// message never delivered (JUCE shutting down in the process) leaves them
// as they are: letting them go would need the message thread.
class FxLeftovers : public juce::CallbackMessage
{
public:
    FxLeftovers (std::unique_ptr<HostedEditorWindows> w, std::unique_ptr<PluginChain::TakenSlots> s, FxMessageLink::Ptr l);
    ~FxLeftovers() override;

    void messageCallback() override;

private:
    std::unique_ptr<HostedEditorWindows> windows;
    std::unique_ptr<PluginChain::TakenSlots> slots;
    FxMessageLink::Ptr link;
    bool delivered = false;
};
