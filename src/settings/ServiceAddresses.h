#pragma once

#include <juce_core/juce_core.h>

// The maker's web service as this build knows it: the web site, the feedback
// endpoint, the privacy notice, the support address and the update feed.
// None is a secret. The tests point the service at a server of their own on
// the loopback address through TONMARR_SERVICE_BASE ("http://127.0.0.1:port");
// anything else there is ignored, so the variable can never send the
// player's feedback elsewhere.
namespace ServiceAddresses
{
    constexpr const char* websiteHostName = "tonmarr.app";
    constexpr const char* websiteAddress = "https://tonmarr.app";
    constexpr const char* supportEmailAddress = "support@tonmarr.app";

    // The base the service paths below go on: the web site, or the tests' loopback server.
    juce::String getServiceBase();

    juce::String getFeedbackEndpoint();       // .../api/app-feedback
    juce::String getUpdateFeedAddress();      // .../updates/linux.json
    juce::String getPrivacyNoticeAddress();   // .../privacy#sending-feedback

    // The About window's pages of the web site.
    juce::String getLicenceAgreementAddress();   // .../eula
    juce::String getPrivacyPageAddress();        // .../privacy
    juce::String getSupportPageAddress();        // .../support

    // The program's version and "Tonmarr/<version> (Linux)".
    juce::String getVersionText();
    juce::String getUserAgent();
}
