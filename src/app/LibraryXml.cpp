#include "app/LibraryXml.h"
#include "platform/XmlNumbers.h"
#include "platform/XmlPrecheck.h"

std::unique_ptr<juce::XmlElement> LibraryXml::parse (const juce::String& text, int maxDepth)
{
    return XmlPrecheck::parseWholeDocument (text, maxDepth);
}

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
