#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The address of an update's download page, checked before anything opens
// it: the update feed comes from the network, so only an https page on the
// maker's web site (or a subdomain of it) goes to the desktop's browser.
// Message thread only.
class UpdateLink
{
public:
    // The maker's web site; the update feed and its download pages live there.
    static constexpr const char* websiteHostName = "tonmarr.app";

    // True for an address that starts with "https://" (exactly), holds no
    // "@", backslash, blank, tab, CR or LF, and whose host (up to the first
    // "/", "?", "#" or ":" after the scheme), in lower case, holds only
    // letters, digits, "-" and "." and is host or ends with "." and host.
    static bool isAcceptable (const juce::String& address, const juce::String& host = websiteHostName);

    // Opens an acceptable address in the default browser. The error text
    // when it was refused or the browser could not be started; empty when
    // the browser was asked. browserEnded, when given, later tells how the
    // opener ended (as the launcher's completions do).
    static juce::String open (const juce::String& address, std::function<void (const juce::String& error)> browserEnded = {});

private:
    UpdateLink() = delete;
};
