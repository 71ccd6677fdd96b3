/*
 * Judges an address by its text alone, and hands it to the launcher only when its host fits.
 */
#include "settings/UpdateLink.h"
#include "platform/Launcher.h"

bool UpdateLink::isAcceptable (const juce::String& address, const juce::String& host)
{
    static const juce::String scheme ("https://");

    if (host.isEmpty() || ! address.startsWith (scheme) || address.containsAnyOf ("@\\ \t\r\n"))
        return false;

    const auto rest = address.substring (scheme.length());
    const auto end = rest.indexOfAnyOf ("/?#:");
    const auto addressHost = (end < 0 ? rest : rest.substring (0, end)).toLowerCase();
    const auto wanted = host.toLowerCase();

    if (! addressHost.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-."))
        return false;

    // The added dot keeps the match to whole names: for host "a.b", "x.a.b" passes and "xa.b" does
    // not.
    return addressHost == wanted || addressHost.endsWith ("." + wanted);
}

juce::String UpdateLink::open (const juce::String& address, std::function<void (const juce::String&)> browserEnded)
{
    // A refusal comes back at once as text, and browserEnded is never called for it.
    if (! isAcceptable (address))
        return "The update's page is not an https page of " + juce::String (websiteHostName) + ", so it was not opened.";

    return Launcher::openLink (address, std::move (browserEnded));
}
