#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's audio device selector's controls, found by the captions attached to
// them, for the Audio Settings panel's tests.
namespace selectorcontrols
{
    template <typename Fn>
    void forEachDescendant (juce::Component& parent, Fn&& fn)
    {
        for (auto* child : parent.getChildren())
        {
            fn (*child);
            forEachDescendant (*child, fn);
        }
    }

    // The box that carries this caption, anywhere below the parent.
    inline juce::ComboBox* boxFor (juce::Component& parent, const juce::String& caption)
    {
        juce::ComboBox* box = nullptr;
        forEachDescendant (parent, [&] (juce::Component& c)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && box == nullptr && label->getText() == caption)
                box = dynamic_cast<juce::ComboBox*> (label->getAttachedComponent());
        });
        return box;
    }
}
