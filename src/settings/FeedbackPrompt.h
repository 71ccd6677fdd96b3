#pragma once

#include <juce_core/juce_core.h>

// The set-up description as it may leave the machine: line ends made "\n",
// the home folder (and the owner's name in it) replaced by "~",
// trimmed, and at most 8000 characters, cut at a line end.
juce::String sanitiseSetupDetails (const juce::String& text);

// "Kitchen's Headphones" gives "Headphones": a one-word owner before "'s "
// (or the typographic apostrophe) goes; anything else stays as it is.
juce::String stripOwnerFromDeviceName (const juce::String& deviceName);

// The texts and wire format of feedback to the maker: what the form
// collected, the mail that EMAIL INSTEAD prepares, the JSON body the sender
// posts and how the service's reply reads. Pure functions, any thread.
namespace FeedbackPrompt
{
    struct Submission
    {
        juce::String kind;      // "bug", "idea" or "other"
        juce::String message;   // trimmed, not empty
        juce::String email;     // trimmed; empty for none
        juce::String details;   // the sanitised set-up description, or empty
    };

    // What the form is told of a send.
    struct Result
    {
        bool ok = false;
        juce::String error;
    };

    // What one exchange with the service gave.
    struct Reply
    {
        bool connected = false;
        int statusCode = 0;
        juce::String body;
    };

    bool isPlausibleEmail (const juce::String& address);

    juce::String mailSubject();
    juce::String buildMailBody (const Submission&);
    // "To: ..., Subject: ..." and the body: the text for the clipboard.
    juce::String buildMailText (const juce::String& subject, const juce::String& body);
    juce::String buildMailtoLink (const juce::String& subject, const juce::String& body);
    // The link stays within 1900 characters, which mail programs accept.
    bool fitsMailtoLink (const juce::String& subject, const juce::String& body);

    // {"kind":..,"message":..[,"email":..][,"details":..]} on one line.
    juce::String toJson (const Submission&);
    Result interpretReply (const Reply&);

    constexpr const char* offlineText = "You seem to be offline. Your message is still here; try again in a moment.";
    constexpr const char* notSentText = "Your message wasn't sent. Please try again, or use EMAIL INSTEAD.";

    class Sender;
}
