// The feedback form as the player uses it: checks before sending, a send to
// a service of the test's own on 127.0.0.1 that succeeds or fails, EMAIL
// INSTEAD with a mail program or the clipboard, the set-up details it shows
// and sends, and its opening from the crash prompt.

#include "settings/FeedbackComponent.h"
#include "settings/LocalHttpServer.h"
#include "support/BareDisplay.h"
#include "support/StubOpeners.h"
#include "support/TestSupport.h"
#include "ui/UtilityWindows.h"
#include "app/ProfileStore.h"
#include "audio/PluginManager.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::pumpUntil;

// Plays the feedback form through from typing to thanks, using an inspector to reach its private
// controls. Submissions go over HTTP to a local server whose replies the test sets beforehand, and
// mail goes either to recording functions or to stub programs. The main test keeps one form
// through refusal, mail and success, so each step starts from the text, address and switches left
// by the one before.
class FeedbackComponentInspector
{
public:
    explicit FeedbackComponentInspector (FeedbackComponent& f) : form (f) {}

    auto& title()         { return form.title; }
    auto& message()       { return form.messageEditor; }
    auto& email()         { return form.emailEditor; }
    auto& ideaButton()    { return form.ideaButton; }
    auto& detailsSwitch() { return form.detailsSwitch; }
    auto& detailsHint()   { return form.detailsHint; }
    auto& showDetails()   { return form.showDetailsButton; }
    auto& viewer()        { return form.detailsViewer; }
    auto& sendButton()    { return form.sendButton; }
    auto& emailButton()   { return form.emailButton; }
    auto& thanksText()    { return form.thanksText; }
    juce::String status() { return form.statusLine.getText(); }

private:
    FeedbackComponent& form;
};

namespace
{
    class FeedbackFormGui : public testing::Test
    {
    protected:
        void SetUp() override   { prepareBareDisplay(); }
    };
}

TEST_F (FeedbackFormGui, TheFormChecksSendsAndFallsBackToMail)
{
    LocalHttpServer server;
    // Points the form at the local server, and has to be in place before anything is sent.
    testsupport::ScopedEnv base ("TONMARR_SERVICE_BASE", server.getBase());

    FeedbackComponent form (FeedbackComponent::Opening::settings, [] { return juce::String ("Mode: Play\nBuffer: 128 samples"); });
    FeedbackComponentInspector in (form);
    juce::StringArray opened, copied;
    bool mailOpens = true;
    // Records the link and answers at once, so emailInstead has settled its status by the time it
    // returns. The flag is captured by reference, which lets later steps make the mail program
    // fail or work again.
    form.openLink.replace ([&] (const juce::String& link, std::function<void (bool)> answer) { opened.add (link); answer (mailOpens); });
    form.copyToClipboard.replace ([&] (const juce::String& text) { copied.add (text); });

    EXPECT_EQ (form.getHeight(), 556);
    EXPECT_TRUE (in.detailsHint().isVisible());

    // Nothing goes out without a message or with a doubtful address.
    in.message().setText ("   ");
    form.send();
    EXPECT_EQ (in.status(), "Please write a message.");
    in.message().setText ("It clicks when I switch scenes");
    in.email().setText ("me@x");
    form.send();
    EXPECT_EQ (in.status(), juce::String::fromUTF8 ("That email address doesn\xe2\x80\x99t look right. Leave it blank if you don\xe2\x80\x99t need a reply."));
    EXPECT_TRUE (server.requests().empty());

    // The details shown are the details sent, and only with the switch on.
    in.showDetails().onClick();
    // Opening the viewer adds 136 px, 556 to 692, and closing it below takes them off again.
    EXPECT_EQ (form.getHeight(), 692);
    EXPECT_EQ (in.viewer().getText(), "Mode: Play\nBuffer: 128 samples");
    // Looking at the details is not consent to send them: they stay out of the submission until
    // the switch is on.
    EXPECT_TRUE (form.collectSubmission().details.isEmpty());
    in.detailsSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (in.detailsHint().isVisible());
    EXPECT_EQ (form.collectSubmission().details, "Mode: Play\nBuffer: 128 samples");
    in.showDetails().onClick();
    EXPECT_EQ (form.getHeight(), 556);

    // A refused send keeps everything and offers mail.
    in.email().setText ("  me@example.com ");
    // The reply is set before the send, since the request may reach the server at any moment after
    // it.
    server.reply (503, "{\"error\":\"The service is resting.\"}");
    form.send();
    // send() returns while the request is still under way. The button's text going back to SEND
    // FEEDBACK is the sign that the answer has been handled.
    EXPECT_EQ (in.sendButton().getButtonText(), "SENDING...");
    ASSERT_TRUE (pumpUntil ([&] { return in.sendButton().getButtonText() == "SEND FEEDBACK"; }, 20000));
    EXPECT_EQ (in.status(), "The service is resting.");
    EXPECT_TRUE (in.emailButton().isVisible());
    // The topic is bug because none was chosen, the address goes out without its surrounding
    // blanks, and the line break in the details is escaped for JSON.
    EXPECT_EQ (server.requests().back().body,
               "{\"kind\":\"bug\",\"message\":\"It clicks when I switch scenes\",\"email\":\"me@example.com\",\"details\":\"Mode: Play\\nBuffer: 128 samples\"}");

    form.emailInstead();
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("mailto:support@tonmarr.app?subject=Tonmarr%20feedback&body=Topic%3A%20Bug"));
    EXPECT_EQ (in.status(), "Your mail app opened with the message: press Send there. Thank you!");
    // When the mail program opens with the full message, whatever the player had on the clipboard
    // is left alone.
    EXPECT_TRUE (copied.isEmpty());

    mailOpens = false;
    form.emailInstead();
    ASSERT_EQ (copied.size(), 1);
    EXPECT_TRUE (copied[0].startsWith ("To: support@tonmarr.app\nSubject: Tonmarr feedback\n\nTopic: Bug\n\nIt clicks"));
    EXPECT_EQ (in.status(), "No mail app opened, so the feedback is copied: paste it into an email to support@tonmarr.app. Thank you!");

    // Too long for a mail link: the full text goes to the clipboard first.
    mailOpens = true;
    // 500 times "word " makes 2500 characters, too many for the link. The link's text then points
    // to the clipboard instead of carrying the message.
    in.message().setText (juce::String::repeatedString ("word ", 500));
    form.emailInstead();
    ASSERT_EQ (copied.size(), 2);
    EXPECT_TRUE (opened[opened.size() - 1].contains ("clipboard"));
    EXPECT_EQ (in.status(), "Your mail app opened. The feedback is on the clipboard: paste it into the message and press Send. Thank you!");

    // A send that arrives shows the thanks; SEND ANOTHER empties only the message.
    in.ideaButton().setToggleState (true, juce::sendNotificationSync);
    server.reply (200, "{\"ok\":true}");
    form.send();
    ASSERT_TRUE (pumpUntil ([&] { return form.isSent(); }, 20000));
    // A reply is promised here because an address was given.
    EXPECT_EQ (in.thanksText().getText(), juce::String::fromUTF8 ("We read every message, and we\xe2\x80\x99ll reply by email."));
    EXPECT_EQ (in.sendButton().getButtonText(), "SEND ANOTHER");
    EXPECT_FALSE (in.message().isVisible());
    EXPECT_FALSE (in.emailButton().isVisible());
    // The same button now starts a new message. The address keeps its typed blanks, which shows
    // that trimming applies to what is sent and not to the field.
    in.sendButton().onClick();
    EXPECT_FALSE (form.isSent());
    EXPECT_TRUE (in.message().isEmpty());
    EXPECT_EQ (in.email().getText(), "  me@example.com ");
    EXPECT_TRUE (in.ideaButton().getToggleState());
}

TEST_F (FeedbackFormGui, WithoutSetupDetailsTheFormIsShorterAndTheCrashPromptOpensItsOwnTitle)
{
    // An empty function means there are no details to offer. The form is then 52 px shorter, 504
    // against 556, and its submission has none.
    FeedbackComponent plain (FeedbackComponent::Opening::settings, {});
    EXPECT_EQ (plain.getHeight(), 504);
    EXPECT_TRUE (plain.collectSubmission().details.isEmpty());

    juce::AudioDeviceManager devices;
    PluginScanner::Options quiet;
    quiet.executable = testsupport::appExecutable();
    quiet.log = [] (const juce::String&) {};
    PluginManager plugins (ProfileStore::getActiveProfileFolder(), ProfileStore::getDataRoot(), quiet);
    UtilityWindows windows (devices, plugins);
    windows.setupDetails = [] { return juce::String ("Mode: Jam"); };
    windows.showFeedback (UtilityWindows::crashFeedback);
    // The crash prompt's form is asked for under its own id but found under the ordinary feedback
    // id, so both openings share one window and differ in the title.
    auto* window = windows.get (UtilityWindows::feedback);
    ASSERT_NE (window, nullptr);
    auto* form = dynamic_cast<FeedbackComponent*> (window->getContentComponent());
    ASSERT_NE (form, nullptr);
    FeedbackComponentInspector in (*form);
    EXPECT_EQ (in.title().getText(), "Tell us what happened");
    EXPECT_TRUE (window->isVisible());
}

TEST_F (FeedbackFormGui, EmailInsteadWithNoMailProgramKeepsTheTextOnTheClipboard)
{
    testsupport::StubOpeners openers;
    // Makes the stub mail program exit with 3, a failure the form can learn of only after the
    // program has run.
    testsupport::ScopedEnv failing ("STUB_EXIT", "3");
    const testsupport::ClipboardLock clipboard;
    // Known other text on the clipboard, so the check at the end cannot pass on something left
    // there earlier.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    // Held by pointer so that the form can be destroyed in the middle of a request at the end of
    // the test.
    auto form = std::make_unique<FeedbackComponent> (FeedbackComponent::Opening::settings, nullptr);
    FeedbackComponentInspector in (*form);
    in.message().setText ("The tuner needle shakes on the low E");
    testsupport::pump (50);
    form->emailInstead();

    // Nothing is claimed while xdg-email runs; its failure is told, with the text kept.
    EXPECT_EQ (in.status(), "Opening your mail app...");
    // The button stays off while an answer is awaited, which keeps a second click from starting
    // another mail program.
    EXPECT_FALSE (in.emailButton().isEnabled());
    ASSERT_TRUE (pumpUntil ([&] { return in.status() != "Opening your mail app..."; }, 10000));
    EXPECT_EQ (in.status(), "No mail app opened, so the feedback is copied: paste it into an email to support@tonmarr.app. Thank you!");
    EXPECT_TRUE (in.emailButton().isEnabled());
    EXPECT_TRUE (openers.recorded().contains ("xdg-email"));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.startsWith ("To: support@tonmarr.app\nSubject: Tonmarr feedback")) << copied;
    EXPECT_TRUE (copied.contains ("The tuner needle shakes on the low E"));

    // A form closed before the mail program answers is left alone.
    form->emailInstead();
    form.reset();
    // Gives the stub time to exit and its answer time to arrive after the form is gone. The answer
    // must not touch the destroyed form.
    testsupport::pump (500);
}
