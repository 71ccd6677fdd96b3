#pragma once

#include "settings/FeedbackSender.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The form through which the player writes to the maker: a bug, an idea or
// anything else, an optional e-mail address for a reply and, when asked, a
// description of the audio set-up and the plug-ins. SEND FEEDBACK posts it
// to the web service; when that fails, EMAIL INSTEAD hands it to the mail
// program, or to the clipboard when the mail link would be too long or no
// mail program answers. Opened from the Settings (general feedback) or
// after an unexpected exit (crash report), which differ only in their title.
// Message thread only.
class FeedbackComponent : public juce::Component
{
public:
    enum class Opening { settings, crashReport };

    FeedbackComponent (Opening opening, std::function<juce::String()> setupDetails);
    ~FeedbackComponent() override;

    Hook<void()> onClose;
    // Hands a mail link to the desktop; opened answers later whether a mail
    // program took it (on the message thread, possibly after the form is gone).
    Hook<void (const juce::String& link, std::function<void (bool opened)> opened)> openLink;
    Hook<void (const juce::String&)> copyToClipboard;

    // The height the form needs at a width.
    int layoutForm (bool apply);

    FeedbackPrompt::Submission collectSubmission() const;
    void send();
    void emailInstead();
    bool isSent() const noexcept   { return sent; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend class FeedbackComponentInspector;

    juce::String getSelectedKind() const;
    void updateKind();
    void refreshSetupDetails();
    bool validate();
    void handleSendResult (const FeedbackPrompt::Result&, bool emailGiven);
    void setSent (bool value);
    void setStatus (const juce::String& text, juce::Colour colour);
    void mailAnswered (bool opened, bool tooLong, const juce::String& fullText);
    juce::Array<juce::Component*> formChildren();

    const Opening opening;
    std::function<juce::String()> setupDetails;
    bool sent = false, detailsShown = false;
    FeedbackPrompt::Sender sender;

    juce::Label title, subtitle, topicCaption;
    juce::TextButton bugButton { "BUG" }, ideaButton { "IDEA" }, otherButton { "OTHER" };
    juce::Label messageCaption, counter;
    juce::TextEditor messageEditor;
    juce::ToggleButton detailsSwitch;
    juce::Label detailsLabel, detailsHint;
    juce::TextButton showDetailsButton { "SHOW WHAT'S SENT" };
    juce::TextEditor detailsViewer;
    juce::Label emailCaption;
    juce::TextEditor emailEditor;
    juce::Label privacyNote;
    juce::TextButton privacyButton { "PRIVACY NOTICE" };
    juce::Label thanksTitle, thanksText;
    juce::TextButton sendButton { "SEND FEEDBACK" }, emailButton { "EMAIL INSTEAD" }, closeButton { "CLOSE" };
    juce::Label statusLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackComponent)
};
