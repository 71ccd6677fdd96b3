/*
 * Supplies the web addresses and version texts for the rest of the program. The feedback and
 * update addresses are built on getServiceBase, which an environment variable can point to a local
 * server. The privacy, licence and support pages stay on websiteAddress whatever the variable
 * says.
 */
#include "settings/ServiceAddresses.h"

namespace
{
    // Only a plain loopback address with a port may stand in for the web site.
    bool isLoopbackBase (const juce::String& base)
    {
        if (! base.startsWith ("http://127.0.0.1:"))
            return false;

        const auto port = base.fromFirstOccurrenceOf ("http://127.0.0.1:", false, false);
        return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789");
    }
}

namespace ServiceAddresses
{
    juce::String getServiceBase()
    {
        const auto override = juce::SystemStats::getEnvironmentVariable ("TONMARR_SERVICE_BASE", {});
        // Read anew on each call; an unset or refused value falls back to the web site.
        return isLoopbackBase (override) ? override : juce::String (websiteAddress);
    }

    juce::String getFeedbackEndpoint()       { return getServiceBase() + "/api/app-feedback"; }
    juce::String getUpdateFeedAddress()      { return getServiceBase() + "/updates/linux.json"; }
    juce::String getPrivacyNoticeAddress()   { return juce::String (websiteAddress) + "/privacy#sending-feedback"; }
    juce::String getLicenceAgreementAddress() { return juce::String (websiteAddress) + "/eula"; }
    juce::String getPrivacyPageAddress()     { return juce::String (websiteAddress) + "/privacy"; }
    juce::String getSupportPageAddress()     { return juce::String (websiteAddress) + "/support"; }

    juce::String getVersionText()            { return TONMARR_VERSION; }
    juce::String getUserAgent()              { return "Tonmarr/" + getVersionText() + " (Linux)"; }
}
