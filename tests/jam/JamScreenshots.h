#pragma once

// Where the Jam view's screenshots go: build/screenshots/, beside the fixtures.

#include <juce_gui_basics/juce_gui_basics.h>

namespace jamtest
{
    // The component as it draws, written as a PNG of that name; the image is returned.
    inline juce::Image writeScreenshot (juce::Component& component, const juce::String& name)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds());
        const auto folder = juce::File (TONMARR_FIXTURES_DIR).getParentDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        const auto shot = folder.getChildFile (name);
        shot.deleteFile();
        juce::FileOutputStream out (shot);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }
}
