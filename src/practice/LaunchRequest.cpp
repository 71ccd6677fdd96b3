/*
 * Sorts a command line into nothing to do, a link, a practice file or an invalid request, and
 * hands on text only for the link and the file. parseLaunchCommandLine checks length and encoding
 * before it splits the line, then takes either an option with one value or a lone token. Both
 * forms end in the same checks, linkRequest and isValidPracticeFilePath.
 */
#include "practice/LaunchRequest.h"
#include "platform/Utf8.h"
#include "practice/WebLoop.h"
#include "sources/BeatProject.h"

namespace
{
    constexpr int maxCommandLineLength = 12064;

    bool isReservedComponent (const juce::String& component)
    {
        // Windows reserves a device name whatever extension follows, so only the part before the
        // first dot counts: "nul.tonmarr-practice" is refused.
        const auto stem = component.upToFirstOccurrenceOf (".", false, false).trim().toUpperCase();

        for (auto* reserved : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
            if (stem == reserved)
                return true;

        if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        {
            const auto c = stem[3];
            // Besides the digits 1 to 9, the superscripts one, two and three count as device
            // numbers. "COM10" has five characters and passes.
            return (c >= '1' && c <= '9') || c == 0xb9 || c == 0xb2 || c == 0xb3;
        }

        return false;
    }

    // A link of the program's scheme that decodes as a web loop or a beat.
    bool isValidProgramLink (const juce::String& link)
    {
        WebLoop loop;
        juce::String error;
        BeatProject beat;
        // The decoded loop and beat are dropped; only whether either decoding succeeds matters
        // here.
        return decodeWebLoopLink (link, loop, error) || readBeatImportLink (link, beat);
    }

    LaunchRequest linkRequest (const juce::String& link)
    {
        if (isValidProgramLink (link))
            return { LaunchRequest::url, link };
        return { LaunchRequest::invalid, {} };
    }
}

bool isValidPracticeFilePath (const juce::String& path)
{
    if (path.length() > 1024 || ! path.startsWithChar ('/') || ! juce::File::isAbsolutePath (path))
        return false;

    for (auto c : path)
        if (c < 32 || juce::String ("\"*<>?|").containsChar (c))
            return false;

    // Split at backslashes too, so that a reserved name is found whichever separator a system
    // uses.
    for (const auto& component : juce::StringArray::fromTokens (path, "/\\", ""))
        if (isReservedComponent (component))
            return false;

    return path.endsWithIgnoreCase (".tonmarr-practice");
}

LaunchRequest parseLaunchCommandLine (const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return {};

    if (commandLine.length() > maxCommandLineLength)
        return { LaunchRequest::invalid, {} };

    // Arguments are bytes on Linux: JUCE passes them on undecoded, and its
    // tokenizer reads past the end of a broken UTF-8 sequence.
    if (! Utf8::isValid (commandLine))
        return { LaunchRequest::invalid, {} };

    juce::StringArray tokens;
    // Quoted parts stay whole, which lets a path hold blanks. Their quotes stay as well, hence the
    // unquoted() calls below.
    tokens.addTokens (commandLine, true);
    tokens.removeEmptyStrings();

    if (tokens.isEmpty())
        return {};

    const auto& first = tokens[0];

    if (first == "--practice-url" || first == "--practice-file")
    {
        // Exactly one value: an unquoted path with a blank in it splits into more tokens and is
        // refused.
        if (tokens.size() != 2)
            return { LaunchRequest::invalid, {} };

        const auto candidate = tokens[1].unquoted();

        if (first == "--practice-url")
            return linkRequest (candidate);

        if (isValidPracticeFilePath (candidate))
            return { LaunchRequest::file, candidate };

        return { LaunchRequest::invalid, {} };
    }

    if (tokens.size() == 1)
    {
        const auto token = first.unquoted();

        if (token.startsWith ("tonmarr://"))
            return linkRequest (token);

        if (isValidPracticeFilePath (token))
            return { LaunchRequest::file, token };

        // A lone token that is neither link nor practice file counts as no request, unlike several
        // unknown tokens, which are invalid.
        return {};
    }

    return { LaunchRequest::invalid, {} };
}
