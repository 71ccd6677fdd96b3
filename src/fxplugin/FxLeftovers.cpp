/*
 * Closes and frees the handed-over objects when the message is delivered, and otherwise leaks them
 * on purpose.
 */
#include "fxplugin/FxLeftovers.h"

FxLeftovers::FxLeftovers (std::unique_ptr<HostedEditorWindows> w, std::unique_ptr<PluginChain::TakenSlots> s, FxMessageLink::Ptr l)
    : windows (std::move (w)), slots (std::move (s)), link (std::move (l))
{
}

FxLeftovers::~FxLeftovers()
{
    if (delivered)
        return;

    (void) windows.release();
    (void) slots.release();

    // This extra count is never given back, so the link outlives its pointer.
    if (link != nullptr)
        link->incReferenceCount();
}

void FxLeftovers::messageCallback()
{
    windows->closeAll();
    windows.reset();
    slots.reset();
    link = nullptr;
    delivered = true;
}
