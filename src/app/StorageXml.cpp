/*
 * Builds the whole element anew for each write, so going back to the default folder drops the
 * attribute instead of leaving the earlier path.
 */
#include "app/StorageXml.h"
#include "app/ProfileStore.h"
#include "platform/SafeFile.h"

namespace StorageXml
{
std::unique_ptr<juce::XmlElement> makeStorageElement (const juce::File& mediaRoot)
{
    auto storage = std::make_unique<juce::XmlElement> ("Storage");

    if (mediaRoot != juce::File() && mediaRoot != ProfileStore::getDefaultMediaFolder())
        storage->setAttribute ("mediaFolder", mediaRoot.getFullPathName());

    return storage;
}

bool writeStorageXml (const juce::File& mediaRoot)
{
    const auto target = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    // writeText answers with an error text, so an empty one means success.
    return SafeFile::writeText (target, makeStorageElement (mediaRoot)->toString()).isEmpty();
}
}
