// The texts behind feedback: the set-up description cleaned before it leaves
// the machine, device names without their owner, the e-mail check, the mail
// EMAIL INSTEAD prepares, the JSON body and the reading of the reply.

#include "settings/FeedbackPrompt.h"
#include "settings/ServiceAddresses.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace FeedbackPrompt;

TEST (FeedbackTexts, SetupDetailsLoseTheHomeFolderAndStayShort)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // Outer white space goes, CRLF becomes a plain newline and the home folder shrinks to a tilde,
    // so the user name in the path is not sent.
    EXPECT_EQ (sanitiseSetupDetails ("  Loop: " + home + "/Music/loop.wav\r\nNext\r\n  "), "Loop: ~/Music/loop.wav\nNext");
    // The home folder is matched without regard to case.
    EXPECT_EQ (sanitiseSetupDetails ("Loop: " + home.toUpperCase() + "/x"), "Loop: ~/x");

    juce::String lines;
    for (int i = 0; i < 90; ++i)
        lines << juce::String::repeatedString ("a", 99) << "\n";
    // The 90 lines of 99 letters and a newline make 9000 characters. Within the first 7999 the
    // last newline sits at index 7899, and the text ends just before it: 79 whole lines, 79 x 99
    // letters plus 78 newlines.
    const auto cut = sanitiseSetupDetails (lines);
    EXPECT_EQ (cut.length(), 7899);
    EXPECT_FALSE (cut.endsWithChar ('\n'));
    // A single long line has no newline to fall back to, so it is cut in the middle, at 7999.
    EXPECT_EQ (sanitiseSetupDetails (juce::String::repeatedString ("b", 9000)).length(), 7999);
}

TEST (FeedbackTexts, OwnersLeaveDeviceNamesAndAddressesAreChecked)
{
    // The owner goes with a straight or a curly apostrophe alike. A name stays whole when two
    // words lead up to the apostrophe, as in Studio One's Out, or when nothing stands before it.
    const std::pair<const char*, const char*> names[] = {
        { "Office's AirPods", "AirPods" },
        { "Office\xe2\x80\x99s AirPods", "AirPods" },
        { "Studio One's Out", "Studio One's Out" },
        { "'s Speaker", "'s Speaker" },
        { "Scarlett 2i2", "Scarlett 2i2" },
    };

    // The curly apostrophe is three UTF-8 bytes, so the literals must be decoded as UTF-8, not
    // taken as plain ASCII.
    for (const auto& [in, out] : names)
        EXPECT_EQ (stripOwnerFromDeviceName (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (out)) << in;

    // The pairs mark the edges: two letters after the last dot pass and one fails, 64 characters
    // before the @ pass and 65 fail. An empty part, a second @ or a space also fails.
    const std::pair<juce::String, bool> addresses[] = {
        { "a@b.cd", true }, { "a@b.c", false }, { "@b.cd", false }, { "a@.cd", false }, { "a@b@c.de", false },
        { "a b@c.de", false }, { juce::String::repeatedString ("x", 65) + "@b.cd", false },
        { juce::String::repeatedString ("x", 64) + "@b.cd", true },
    };

    for (const auto& [address, plausible] : addresses)
        EXPECT_EQ (isPlausibleEmail (address), plausible) << address;
}

TEST (FeedbackTexts, TheMailAndTheJsonCarryWhatTheFormCollected)
{
    Submission idea { "idea", "  More presets  ", {}, {} };
    // The message is trimmed, and the missing e-mail and details leave no empty lines behind.
    const auto body = buildMailBody (idea);
    EXPECT_EQ (body, "Topic: Idea\n\nMore presets\n\n----\nTonmarr " + ServiceAddresses::getVersionText() + ", "
                         + juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (buildMailText (mailSubject(), "Hi"), "To: support@tonmarr.app\nSubject: Tonmarr feedback\n\nHi\n");
    // Spaces and newlines are percent-encoded, while parentheses stay as they are.
    EXPECT_EQ (buildMailtoLink ("A b", "x(y)\n"), "mailto:support@tonmarr.app?subject=A%20b&body=x(y)%0A");

    // The limit sits exactly at 1900 characters of link.
    const auto prefix = buildMailtoLink (mailSubject(), {}).length();
    // The letter a needs no encoding, so each one adds exactly one character to the link and the
    // body length can be worked out from the link with an empty body.
    EXPECT_TRUE (fitsMailtoLink (mailSubject(), juce::String::repeatedString ("a", 1900 - prefix)));
    EXPECT_FALSE (fitsMailtoLink (mailSubject(), juce::String::repeatedString ("a", 1901 - prefix)));

    // The comparison is on the exact string, so the order of the keys counts as well as the
    // escaping of quotes and newlines.
    EXPECT_EQ (toJson ({ "bug", "It \"clicks\"\n", {}, {} }), "{\"kind\":\"bug\",\"message\":\"It \\\"clicks\\\"\\n\"}");
    EXPECT_EQ (toJson ({ "other", "Hi", "a@b.cd", "Mode: Play" }),
               "{\"kind\":\"other\",\"message\":\"Hi\",\"email\":\"a@b.cd\",\"details\":\"Mode: Play\"}");
}

TEST (FeedbackTexts, RepliesReadAsTheServiceMeansThem)
{
    struct Case { Reply reply; bool ok; juce::String error; };
    // Success takes both status 200 and a true ok, so 201 fails. An error text from the service is
    // shown without its control characters: the escape character goes and the rest of its sequence
    // stays. A text of 301 characters or only blanks gives way to the general one, and no answer
    // at all reads as offline.
    const Case cases[] = {
        { { true, 200, "{\"ok\":true}" }, true, {} },
        { { true, 200, "{\"ok\":false}" }, false, notSentText },
        { { true, 201, "{\"ok\":true}" }, false, notSentText },
        { { true, 200, "not json" }, false, notSentText },
        { { true, 400, "{\"error\":\"Too many messages today.\"}" }, false, "Too many messages today." },
        { { true, 400, "{\"error\":\"Slow\\u001b[2J down\"}" }, false, "Slow[2J down" },
        { { true, 400, "{\"error\":\"" + juce::String::repeatedString ("x", 301) + "\"}" }, false, notSentText },
        { { true, 500, "{\"error\":\"   \"}" }, false, notSentText },
        { { false, 0, {} }, false, offlineText },
    };

    for (const auto& c : cases)
    {
        const auto result = interpretReply (c.reply);
        // The body is printed on failure to tell which case it was.
        EXPECT_EQ (result.ok, c.ok) << c.reply.body;
        EXPECT_EQ (result.error, c.error) << c.reply.body;
    }
}
