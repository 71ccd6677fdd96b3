/*
 * Lets only plain http and https addresses through and then starts a browser in up to two
 * attempts. openUrlInNewBrowserWindow checks the address before anything is launched, then looks
 * up the default browser's program and its new-window option. Without an option, or when that
 * launch reports an error, the address goes to the desktop's opener instead.
 */
#include "practice/BrowserWindow.h"
#include "platform/DefaultBrowser.h"
#include "platform/Launcher.h"

namespace
{
    constexpr int maxAddressLength = 65536;

    bool isHostCharacter (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }

    bool isValidAuthority (const juce::String& authority)
    {
        auto host = authority;
        juce::String port;

        if (authority.startsWithChar ('['))
        {
            const auto close = authority.indexOfChar (']');

            // Below 2 covers both a missing bracket (-1) and the empty "[]" (1).
            if (close < 2 || ! authority.substring (1, close).containsOnly ("0123456789abcdefABCDEF:."))
                return false;

            host = {};
            port = authority.substring (close + 1);
        }
        else
        {
            host = authority.upToFirstOccurrenceOf (":", false, false);
            // The port keeps its colon here, as in the bracketed case, so that "host:" can be told
            // from "host" and refused.
            port = authority.substring (host.length());

            if (host.isEmpty() || host.startsWithChar ('.') || host.startsWithChar ('-'))
                return false;

            for (auto c : host)
                if (! isHostCharacter (c))
                    return false;
        }

        if (port.isEmpty())
            return true;

        // The colon counts in the length, so this means one to five digits.
        return port.length() >= 2 && port.length() <= 6 && port.startsWithChar (':')
            && port.substring (1).containsOnly ("0123456789");
    }
}

bool isWebPageAddress (const juce::String& address)
{
    if (address.length() > maxAddressLength)
        return false;

    juce::String rest;

    if (address.startsWithIgnoreCase ("https://"))
        rest = address.substring (8);
    else if (address.startsWithIgnoreCase ("http://"))
        rest = address.substring (7);
    else
        return false;

    for (auto c : rest)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '`' || c == '<' || c == '>' || c == '\\')
            return false;

    // The host part ends at the first of these, or with the text. A user name before the host is
    // refused, since '@' is no host character.
    const auto end = rest.indexOfAnyOf ("/?#");
    return isValidAuthority (end < 0 ? rest : rest.substring (0, end));
}

juce::String newWindowOptionFor (const juce::String& programFileName)
{
    const auto name = programFileName.toLowerCase();

    if (name.startsWith ("firefox"))
        return "-new-window";

    // Matching by prefix also takes longer names such as "google-chrome-stable".
    for (auto* family : { "chromium", "chrome", "google-chrome", "microsoft-edge", "brave", "vivaldi", "opera" })
        if (name.startsWith (family))
            return "--new-window";

    return {};
}

bool openUrlInNewBrowserWindow (const juce::URL& url)
{
    const auto address = url.toString (true);

    if (! isWebPageAddress (address))
        return false;

    const auto program = DefaultBrowser::findExecutable();
    const auto option = newWindowOptionFor (program.fromLastOccurrenceOf ("/", false, false));

    // An empty program name yields an empty option and so falls through to the opener. An empty
    // result from the launcher means success.
    if (option.isNotEmpty() && Launcher::run (program, { option, address }).isEmpty())
        return true;

    return Launcher::openLink (address).isEmpty();
}
