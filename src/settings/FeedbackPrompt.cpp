/*
 * Shapes the feedback text that leaves the machine and judges the answer that comes back. A
 * Submission goes one of two ways: toJson makes the body to post, while buildMailBody makes the
 * text that buildMailtoLink or buildMailText wraps. Neither way cleans the details, so they must
 * have passed through sanitiseSetupDetails before. interpretReply ends the posted path by turning
 * a Reply into a Result. No state is kept between calls.
 */
#include "settings/FeedbackPrompt.h"
#include "settings/ServiceAddresses.h"
#include "settings/ServiceRequest.h"
#include "app/Diagnostics.h"
#include "app/HomeFolderText.h"

namespace
{
    constexpr int maxDetailsLength = 8000;
    constexpr int maxMailtoLength = 1900;
    constexpr int maxServerErrorLength = 300;
}

juce::String sanitiseSetupDetails (const juce::String& text)
{
    auto s = Diagnostics::hideUserProfilePath (text.replace ("\r\n", "\n"));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    // A home of "/" would turn every slash in the text into the mark, so paths of three characters
    // or fewer are not replaced.
    if (home.length() > 3)
    {
        s = s.replace (home, homeFolderMark, true);
        // Covers paths written with forward slashes; both replacements ignore case.
        s = s.replace (home.replaceCharacter ('\\', '/'), homeFolderMark, true);
    }

    s = s.trim();

    if (s.length() > maxDetailsLength)
    {
        // Keeps 7999 characters, then drops the last line, which the cut may have split. A text
        // without a line end keeps all 7999.
        s = s.substring (0, maxDetailsLength - 1);
        const auto lastLineEnd = s.lastIndexOfChar ('\n');

        if (lastLineEnd >= 0)
            s = s.substring (0, lastLineEnd);
    }

    return s;
}

juce::String stripOwnerFromDeviceName (const juce::String& deviceName)
{
    for (const auto& pattern : { juce::String ("'s "), juce::String::fromUTF8 ("\xe2\x80\x99s ") })
    {
        const auto at = deviceName.indexOf (pattern);

        if (at <= 0)
            continue;

        // "Living Room's Speaker" stays whole, because an owner with a blank in it could be part
        // of a description and not a person's name.
        const auto owner = deviceName.substring (0, at);

        if (! owner.containsChar (' ') && ! owner.containsChar ('\t'))
            return deviceName.substring (at + pattern.length()).trim();
    }

    return deviceName;
}

namespace FeedbackPrompt
{
    bool isPlausibleEmail (const juce::String& address)
    {
        if (address.length() > 254 || address.containsAnyOf (" \t\r\n"))
            return false;

        const auto at = address.indexOfChar ('@');

        // The index of the @ is also the length of the part before it, so this asks for 1 to 64
        // characters there and for a single @.
        if (at < 1 || at > 64 || address.lastIndexOfChar ('@') != at)
            return false;

        const auto domain = address.substring (at + 1);
        const auto dot = domain.indexOfChar (1, '.');

        if (dot < 1)
            return false;

        return domain.fromLastOccurrenceOf (".", false, false).length() >= 2;
    }

    juce::String mailSubject()
    {
        return "Tonmarr feedback";
    }

    // Writes the kind with a capital, "bug" as "Topic: Bug", and leaves out the e-mail field.
    juce::String buildMailBody (const Submission& s)
    {
        juce::String body;

        if (s.kind.isNotEmpty())
            body << "Topic: " << s.kind.substring (0, 1).toUpperCase() << s.kind.substring (1) << "\n\n";

        body << s.message.trim() << "\n\n";

        if (s.details.isNotEmpty())
            body << "Setup details:\n" << s.details << "\n\n";

        body << "----\nTonmarr " << ServiceAddresses::getVersionText() << ", " << juce::SystemStats::getOperatingSystemName();
        return body;
    }

    juce::String buildMailText (const juce::String& subject, const juce::String& body)
    {
        return juce::String ("To: ") + ServiceAddresses::supportEmailAddress + "\nSubject: " + subject + "\n\n" + body + "\n";
    }

    juce::String buildMailtoLink (const juce::String& subject, const juce::String& body)
    {
        return juce::String ("mailto:") + ServiceAddresses::supportEmailAddress
               + "?subject=" + Diagnostics::escapeMailParameter (subject)
               + "&body=" + Diagnostics::escapeMailParameter (body);
    }

    bool fitsMailtoLink (const juce::String& subject, const juce::String& body)
    {
        // Measures the finished link, since escaping can make it much longer than the text.
        return buildMailtoLink (subject, body).length() <= maxMailtoLength;
    }

    juce::String toJson (const Submission& s)
    {
        // Written by hand: JUCE 7 puts a blank after every colon and comma.
        juce::String json ("{");
        const auto member = [&json] (const char* name, const juce::String& value)
        {
            // A length above 1 means a member already follows the opening brace.
            if (json.length() > 1)
                json << ",";

            json << juce::JSON::toString (juce::var (name)) << ":" << juce::JSON::toString (juce::var (value));
        };

        member ("kind", s.kind);
        member ("message", s.message);

        if (s.email.isNotEmpty())
            member ("email", s.email);

        if (s.details.isNotEmpty())
            member ("details", s.details);

        return json + "}";
    }

    Result interpretReply (const Reply& reply)
    {
        if (! reply.connected)
            return { false, offlineText };

        const auto parsed = juce::JSON::parse (reply.body);
        const auto ok = parsed.getProperty ("ok", false);

        // Success needs both status 200 and a real JSON true; the string "true" or the number 1
        // fails. A body that doesn't parse yields false here and an empty error below.
        if (reply.statusCode == 200 && ok.isBool() && (bool) ok)
            return { true, {} };

        const auto error = ServiceRequest::printableText (parsed.getProperty ("error", {}).toString()).trim();

        // The service's own words reach the form only when they are 1 to 300 characters long after
        // trimming; otherwise the general text stands in.
        if (error.isNotEmpty() && error.length() <= maxServerErrorLength)
            return { false, error };

        return { false, notSentText };
    }
}
