#pragma once

// The program's alerts as a test meets them: the one that is modal now.

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
    // The alert window that is modal now, or null.
    inline juce::AlertWindow* modalAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;

        return nullptr;
    }
}
