#pragma once

#include <juce_core/juce_core.h>

// The writer of storage.xml in the data root, which names the media root when
// it is not the default one (readConfiguredMediaFolder reads it back). The
// file holds one Storage element; without its mediaFolder attribute the
// default folder is meant. Message thread.
namespace StorageXml
{
    // Writes storage.xml for this media root through a temporary file beside
    // it; true only when the new file is in place.
    bool writeStorageXml (const juce::File& mediaRoot);

    // The element that file holds for this media root.
    std::unique_ptr<juce::XmlElement> makeStorageElement (const juce::File& mediaRoot);
}
