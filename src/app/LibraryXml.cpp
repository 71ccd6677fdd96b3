#include "app/LibraryXml.h"
#include "platform/XmlNumbers.h"

bool LibraryXml::readBool (const juce::XmlElement& e, const char* name, bool fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    const auto text = e.getStringAttribute (name).trimStart();
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

int LibraryXml::readInt (const juce::XmlElement& e, const char* name, int fallback)
{
    return XmlNumbers::readInt (e, name, fallback);
}

double LibraryXml::readDouble (const juce::XmlElement& e, const char* name, double fallback)
{
    return XmlNumbers::readDouble (e, name, fallback);
}
