/*
 * Shows the feedback form, checks what was typed and hands it to the sender. Success swaps the
 * form for a thank-you in the same window; failure shows the error and offers the mail program
 * instead, with the clipboard for text too long for a link or when no program opens. The flags
 * sent and detailsShown decide what is visible, and refreshSetupDetails() has to run after either
 * changes. layoutForm() both measures the height and places the children, so the window grows and
 * shrinks with the details viewer. Answers that come later through callbacks reach the form by
 * safe pointers.
 */
#include "settings/FeedbackComponent.h"
#include "settings/ServiceAddresses.h"
#include "platform/Launcher.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

namespace
{
    constexpr int formWidth = 480;
    // The counter texts spell this limit out as 4,000, so they have to change with it.
    constexpr int maxMessageLength = 4000;
    const char* const clipboardNote = "(Tonmarr copied the full feedback to the clipboard: paste it here.)";

    juce::String sendTooltip()
    {
        return juce::String ("Send this to the developer through ") + ServiceAddresses::websiteHostName;
    }

    void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour,
                     juce::Justification justification = juce::Justification::topLeft)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
        // A label may squeeze its text sideways to make it fit; a minimum scale of 1 rules that
        // out.
        label.setMinimumHorizontalScale (1.0f);
    }

    void styleFeedbackButton (juce::TextButton& button, bool glow)
    {
        button.setColour (juce::TextButton::buttonColourId, Palette::panel);
        button.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        button.getProperties().set (StyleProperty::glow, glow);
    }

    void styleFeedbackEditor (juce::TextEditor& editor, const juce::String& accessibleTitle, int maximumLength, bool multiLine)
    {
        editor.setMultiLine (multiLine, true);
        // In the single-line editor Return starts no new line and reaches onReturnKey instead,
        // which the email field uses to send.
        editor.setReturnKeyStartsNewLine (multiLine);
        editor.setScrollbarsShown (multiLine);
        editor.setInputRestrictions (maximumLength);
        // A TextEditor gives its font and text colour to text inserted afterwards, so both are set
        // while it is still empty.
        editor.setFont (uiFont (14.0f));
        editor.setColour (juce::TextEditor::backgroundColourId, Palette::panel);
        editor.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
        editor.setColour (juce::TextEditor::outlineColourId, Palette::outline);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
        editor.setIndents (10, multiLine ? 7 : 5);
        editor.setTitle (accessibleTitle);
    }

    void styleLinkButton (juce::TextButton& button, const juce::String& tooltip)
    {
        button.setComponentID ("statusDeviceLink");
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, Palette::accent);
        button.setColour (juce::TextButton::textColourOnId, Palette::textPrimary);
        button.setTooltip (tooltip);
    }

    int textWidth (const juce::String& text)
    {
        // Rounded up, so that a part of a pixel is not lost: 101.2 gives 102.
        return (int) std::ceil (uiFont (12.0f, juce::Font::bold).getStringWidthFloat (text));
    }
}

FeedbackComponent::FeedbackComponent (Opening o, std::function<juce::String()> details)
    : opening (o), setupDetails (std::move (details))
{
    // The launcher answers with an error text, and an empty one becomes true: the mail program
    // opened.
    openLink = [] (const juce::String& link, std::function<void (bool)> opened)
    {
        Launcher::whenSettled ([link] (auto done) { return Launcher::openMail (link, done); },
                               [opened = std::move (opened)] (const juce::String& error) { opened (error.isEmpty()); });
    };
    copyToClipboard = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };

    const bool crash = opening == Opening::crashReport;
    styleLabel (title, crash ? "Tell us what happened" : "Send feedback", headingFont (16.0f, juce::Font::bold), Palette::textPrimary);
    styleLabel (subtitle, crash ? "Tonmarr closed unexpectedly last time. What were you doing? A few words help the developer track it down."
                                : "A bug, an idea, anything else: the developer reads every message, and yours could shape the next update.",
                uiFont (13.0f), Palette::textSecondary);
    styleLabel (topicCaption, "WHAT'S IT ABOUT?", headingFont (10.5f, juce::Font::bold), Palette::textSecondary);
    styleLabel (messageCaption, "MESSAGE", headingFont (10.5f, juce::Font::bold), Palette::textSecondary);
    styleLabel (counter, "0 / 4,000", uiFont (11.5f), Palette::textSecondary, juce::Justification::topRight);
    styleLabel (detailsLabel, "Include setup details", uiFont (13.0f), Palette::textPrimary, juce::Justification::centredLeft);
    styleLabel (detailsHint, "Setup details help us find bugs faster.", uiFont (11.5f), Palette::accent);
    styleLabel (emailCaption, "EMAIL (OPTIONAL, ONLY IF YOU'D LIKE A REPLY)", headingFont (10.5f, juce::Font::bold), Palette::textSecondary);
    // This asks the member, because details was moved from above. Without a function for the setup
    // details the form has no switch for them, and the note is worded to match.
    styleLabel (privacyNote, setupDetails != nullptr
                               ? "We store your message with your Tonmarr version and OS, your setup details only if you include them, and your email only if you add one."
                               : "We store your message with your Tonmarr version and OS, and your email only if you add one. Nothing else is sent.",
                uiFont (11.5f), Palette::textSecondary);
    // The apostrophe is written as UTF-8 bytes, which a juce::String takes in properly only
    // through fromUTF8.
    styleLabel (thanksTitle, juce::String::fromUTF8 ("Thanks, it\xe2\x80\x99s sent."), headingFont (16.0f, juce::Font::bold), Palette::green);
    styleLabel (thanksText, {}, uiFont (13.0f), Palette::textSecondary);
    styleLabel (statusLine, {}, uiFont (12.5f), Palette::green);

    for (auto* b : { &bugButton, &ideaButton, &otherButton })
    {
        // The shared group id makes the three buttons exclusive: switching one on switches the
        // other two off.
        b->setClickingTogglesState (true);
        b->setRadioGroupId (7301);
        b->getProperties().set (StyleProperty::practiceLoop, true);
        b->setColour (juce::TextButton::textColourOffId, Palette::accent);
        b->setColour (juce::TextButton::textColourOnId, Palette::accent);
        b->onClick = [this] { updateKind(); };
    }

    // One topic is on from the start. No notification is needed, since updateKind() is called at
    // the end of the constructor.
    bugButton.setToggleState (true, juce::dontSendNotification);

    styleFeedbackEditor (messageEditor, "Message", maxMessageLength, true);
    // Typing clears an earlier warning, then updateKind() counts the characters again.
    messageEditor.onTextChange = [this] { setStatus ({}, Palette::green); updateKind(); };

    detailsSwitch.setTitle ("Include setup details");
    detailsSwitch.setComponentID ("toggleSwitch");
    detailsSwitch.setClickingTogglesState (true);
    detailsSwitch.setTooltip ("Add your audio device, buffer and plugins, to help find bugs");
    detailsSwitch.onClick = [this] { refreshSetupDetails(); };

    styleLinkButton (showDetailsButton, "See exactly what Include setup details sends");
    showDetailsButton.onClick = [this] { detailsShown = ! detailsShown; refreshSetupDetails(); };

    detailsViewer.setMultiLine (true, true);
    detailsViewer.setReadOnly (true);
    detailsViewer.setCaretVisible (false);
    detailsViewer.setInputRestrictions (8000);
    detailsViewer.setFont (uiFont (12.0f));
    detailsViewer.setColour (juce::TextEditor::textColourId, Palette::textSecondary);
    detailsViewer.setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    detailsViewer.setColour (juce::TextEditor::outlineColourId, Palette::outline);
    detailsViewer.setTitle ("Setup details");

    styleFeedbackEditor (emailEditor, "Email (optional)", 254, false);
    emailEditor.onTextChange = [this] { setStatus ({}, Palette::green); };
    emailEditor.onReturnKey = [this] { send(); };

    styleLinkButton (privacyButton, juce::String ("Open the privacy notice on ") + ServiceAddresses::websiteHostName);
    privacyButton.onClick = [this]
    {
        const auto address = ServiceAddresses::getPrivacyNoticeAddress();

        if (address.isEmpty())
            return;

        // The browser's answer may come after the form was deleted; the safe pointer is null then
        // and no status is set.
        juce::Component::SafePointer<FeedbackComponent> safe (this);
        Launcher::openLinkWhenSettled (address,
                                       [safe, address] (const juce::String& error)
                                       {
                                           if (safe != nullptr && error.isNotEmpty())
                                               safe->setStatus ("Could not open your browser. The privacy notice is at " + address, Palette::yellow);
                                       });
    };

    styleFeedbackButton (sendButton, true);
    sendButton.setTooltip (sendTooltip());
    // One button has two jobs: after a successful send it brings the empty form back, otherwise it
    // sends.
    sendButton.onClick = [this] { if (sent) setSent (false); else send(); };
    styleFeedbackButton (emailButton, false);
    emailButton.setTooltip (juce::String ("Open your mail app with this feedback, ready to send to ") + ServiceAddresses::supportEmailAddress);
    emailButton.onClick = [this] { emailInstead(); };
    styleFeedbackButton (closeButton, false);
    closeButton.onClick = [this] { if (onClose != nullptr) onClose(); };

    for (auto* c : std::initializer_list<juce::Component*> { &title, &subtitle, &topicCaption, &bugButton, &ideaButton, &otherButton,
                                                              &messageCaption, &counter, &messageEditor })
        addAndMakeVisible (c);

    // Without a source of setup details these three are never added as children, and layoutForm()
    // leaves no room for them.
    if (setupDetails != nullptr)
    {
        addAndMakeVisible (detailsSwitch);
        addAndMakeVisible (detailsLabel);
        addAndMakeVisible (showDetailsButton);
    }

    // Added hidden; the hint is shown by updateKind() and refreshSetupDetails(), the viewer by
    // refreshSetupDetails() alone.
    addChildComponent (detailsHint);
    addChildComponent (detailsViewer);

    for (auto* c : std::initializer_list<juce::Component*> { &emailCaption, &emailEditor, &privacyNote, &privacyButton })
        addAndMakeVisible (c);

    addChildComponent (thanksTitle);
    addChildComponent (thanksText);
    addAndMakeVisible (sendButton);
    addChildComponent (emailButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (statusLine);

    // The visibility is settled first, because layoutForm() counts the viewer's height only when
    // it is visible. setSize() comes last, since it leads to resized(), which places the children.
    updateKind();
    refreshSetupDetails();
    setSize (formWidth, layoutForm (false));
}

// The callbacks in this file that wait for an answer hold safe pointers, which turn null here, so
// none of them has to be cancelled.
FeedbackComponent::~FeedbackComponent() = default;

//==============================================================================
juce::String FeedbackComponent::getSelectedKind() const
{
    // Bug is the answer when neither of the other two is on, so there is always a kind. The same
    // words go into the submission.
    return ideaButton.getToggleState() ? "idea" : otherButton.getToggleState() ? "other" : "bug";
}

void FeedbackComponent::updateKind()
{
    const auto kind = getSelectedKind();
    messageEditor.setTextToShowWhenEmpty (kind == "bug"    ? "What happened, and what did you expect?"
                                          : kind == "idea" ? "What would make Tonmarr better for you?"
                                                           : juce::String::fromUTF8 ("What\xe2\x80\x99s on your mind?"),
                                          Palette::textSecondary);
    // The hint shows only for a bug report with the switch off. refreshSetupDetails() applies the
    // same condition, because the switch and the sent state change without a call to updateKind();
    // keep the two alike.
    detailsHint.setVisible (setupDetails != nullptr && ! sent && kind == "bug" && ! detailsSwitch.getToggleState());
    counter.setText (juce::String (messageEditor.getText().length()) + " / 4,000", juce::dontSendNotification);
    // The prompt is drawn by the editor itself, so an empty editor is painted again to show the
    // new one.
    messageEditor.repaint();
}

void FeedbackComponent::refreshSetupDetails()
{
    detailsHint.setVisible (setupDetails != nullptr && ! sent && getSelectedKind() == "bug" && ! detailsSwitch.getToggleState());
    showDetailsButton.setButtonText (detailsShown ? "HIDE WHAT'S SENT" : "SHOW WHAT'S SENT");

    const bool show = detailsShown && setupDetails != nullptr && ! sent;

    // The details are fetched anew at each refresh while the viewer shows, so the text follows the
    // current setup rather than an earlier one.
    if (show)
        detailsViewer.setText (sanitiseSetupDetails (setupDetails()), false);

    // Only a real change of visibility alters the height, so clicking the switch alone doesn't
    // resize the form.
    if (detailsViewer.isVisible() != show)
    {
        // This comes before the layout below, which reads the viewer's visibility to find the new
        // height.
        detailsViewer.setVisible (show);

        // The width is still 0 while the constructor runs; its own setSize() fixes the height
        // then.
        if (getWidth() > 0)
            setSize (getWidth(), layoutForm (false));
    }
}

FeedbackPrompt::Submission FeedbackComponent::collectSubmission() const
{
    // The details stay empty unless the switch is on, even when the viewer shows them. With the
    // viewer closed they are fetched and sanitised at this moment.
    FeedbackPrompt::Submission s;
    s.kind = getSelectedKind();
    s.message = messageEditor.getText().trim();
    s.email = emailEditor.getText().trim();

    // What is sent is what the viewer shows, when it shows.
    if (setupDetails != nullptr && detailsSwitch.getToggleState())
        s.details = detailsViewer.isVisible() ? detailsViewer.getText() : sanitiseSetupDetails (setupDetails());

    return s;
}

bool FeedbackComponent::validate()
{
    // Both ways out, send() and emailInstead(), pass through here. The first problem found sets
    // the status and takes the keyboard focus to its field, and the second isn't looked at until
    // the first is solved.
    const auto s = collectSubmission();

    // The text was trimmed when collected, so a message of spaces alone counts as empty.
    if (s.message.isEmpty())
    {
        setStatus ("Please write a message.", Palette::yellow);
        messageEditor.grabKeyboardFocus();
        return false;
    }

    // An empty address passes, as a reply is optional.
    if (s.email.isNotEmpty() && ! FeedbackPrompt::isPlausibleEmail (s.email))
    {
        setStatus (juce::String::fromUTF8 ("That email address doesn\xe2\x80\x99t look right. Leave it blank if you don\xe2\x80\x99t need a reply."),
                   Palette::yellow);
        emailEditor.grabKeyboardFocus();
        return false;
    }

    return true;
}

void FeedbackComponent::send()
{
    // Return in the email field calls this directly, past the disabled button, so a send under way
    // or already done is caught here.
    if (sent || sender.isBusy() || ! validate())
        return;

    const auto submission = collectSubmission();
    sendButton.setEnabled (false);
    sendButton.setButtonText ("SENDING...");
    setStatus ({}, Palette::green);

    // Noted now, because the email field can still be edited before the answer comes, and the
    // thanks must match what was sent.
    const bool emailGiven = submission.email.isNotEmpty();
    juce::Component::SafePointer<FeedbackComponent> safe (this);

    // The button stays disabled until this callback reaches handleSendResult(), which is the place
    // that enables it again.
    sender.send (submission, [safe, emailGiven] (const FeedbackPrompt::Result& result)
    {
        if (safe != nullptr)
            safe->handleSendResult (result, emailGiven);
    });
}

void FeedbackComponent::handleSendResult (const FeedbackPrompt::Result& result, bool emailGiven)
{
    // Undone for both outcomes, so a failed send can be tried again at once with the text still in
    // the form.
    sendButton.setEnabled (true);
    sendButton.setButtonText ("SEND FEEDBACK");

    if (result.ok)
    {
        // The text is set before setSent() makes the label visible. Only a sender who left an
        // address is promised a reply.
        thanksText.setText (emailGiven ? juce::String::fromUTF8 ("We read every message, and we\xe2\x80\x99ll reply by email.")
                                       : juce::String ("We read every message."),
                            juce::dontSendNotification);
        closeButton.setButtonText ("CLOSE");
        setSent (true);
        return;
    }

    // Mail is offered only after a failed send, and the button stays until setSent() hides it.
    setStatus (result.error, Palette::yellow);
    emailButton.setVisible (true);
}

juce::Array<juce::Component*> FeedbackComponent::formChildren()
{
    // The fields that give way to the thank-you. The hint and the viewer are left out because
    // refreshSetupDetails() decides on them by more than the sent flag; title, subtitle, status
    // line and the lower buttons are not in the list either.
    juce::Array<juce::Component*> children { &topicCaption, &bugButton, &ideaButton, &otherButton, &messageCaption, &counter, &messageEditor };

    if (setupDetails != nullptr)
        children.addArray (juce::Array<juce::Component*> { &detailsSwitch, &detailsLabel, &showDetailsButton });

    children.addArray (juce::Array<juce::Component*> { &emailCaption, &emailEditor, &privacyNote, &privacyButton });
    return children;
}

void FeedbackComponent::setSent (bool value)
{
    // Set before anything else, because refreshSetupDetails() and updateKind() read it to decide
    // what may show.
    sent = value;

    for (auto* c : formChildren())
        c->setVisible (! value);

    thanksTitle.setVisible (value);
    thanksText.setVisible (value);

    // The viewer closes with the form, so the next message starts with it shut; the refresh below
    // then hides it and shrinks the window.
    if (value)
        detailsShown = false;

    refreshSetupDetails();
    emailButton.setVisible (false);
    setStatus ({}, Palette::green);
    sendButton.setButtonText (value ? "SEND ANOTHER" : "SEND FEEDBACK");
    sendButton.setTooltip (value ? juce::String ("Write another message") : sendTooltip());

    if (! value)
    {
        // Only the message is emptied. The topic, the email address and the details switch keep
        // their values for the next one. updateKind() then puts the counter back to 0.
        messageEditor.clear();
        updateKind();

        // Focus can go only to a component that is on screen.
        if (messageEditor.isShowing())
            messageEditor.grabKeyboardFocus();
    }
}

void FeedbackComponent::emailInstead()
{
    if (! validate())
        return;

    // The same body serves three uses: the link, the test of its length and the full text for the
    // clipboard.
    const auto subject = FeedbackPrompt::mailSubject();
    const auto body = FeedbackPrompt::buildMailBody (collectSubmission());
    const auto fullText = FeedbackPrompt::buildMailText (subject, body);
    const bool tooLong = ! FeedbackPrompt::fitsMailtoLink (subject, body);

    // Copied before the mail program opens, so the text is ready to paste when its window appears.
    if (tooLong && copyToClipboard != nullptr)
        copyToClipboard (fullText);

    // A body that is too long is replaced by the short note, which tells the user to paste the
    // text.
    const auto link = FeedbackPrompt::buildMailtoLink (subject, tooLong ? clipboardNote : body);

    // With nothing to open links, this goes straight to the answer for a failure, which copies the
    // text.
    if (openLink == nullptr)
    {
        mailAnswered (false, tooLong, fullText);
        return;
    }

    // Until the mail program answers, nothing is claimed and nothing more is asked.
    emailButton.setEnabled (false);
    setStatus ("Opening your mail app...", Palette::textSecondary);
    juce::Component::SafePointer<FeedbackComponent> safe (this);

    // The text and the tooLong flag are captured by value, so the answer fits the feedback as it
    // was at the click, whatever is typed meanwhile.
    openLink (link, [safe, tooLong, fullText] (bool opened)
    {
        if (safe != nullptr)
            safe->mailAnswered (opened, tooLong, fullText);
    });
}

void FeedbackComponent::mailAnswered (bool opened, bool tooLong, const juce::String& fullText)
{
    // Enabled for both answers, so the user can try the mail program again.
    emailButton.setEnabled (true);

    if (opened)
    {
        setStatus (tooLong ? "Your mail app opened. The feedback is on the clipboard: paste it into the message and press Send. Thank you!"
                           : "Your mail app opened with the message: press Send there. Thank you!",
                   Palette::green);
    }
    else
    {
        // The form may close before anything else is done: the text is kept there.
        if (copyToClipboard != nullptr)
            copyToClipboard (fullText);

        setStatus (juce::String ("No mail app opened, so the feedback is copied: paste it into an email to ")
                       + ServiceAddresses::supportEmailAddress + ". Thank you!",
                   Palette::green);
    }

    closeButton.setButtonText ("CLOSE");
}

void FeedbackComponent::setStatus (const juce::String& text, juce::Colour colour)
{
    statusLine.setText (text, juce::dontSendNotification);
    statusLine.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
int FeedbackComponent::layoutForm (bool apply)
{
    // When only measuring, the fixed form width is used, so the height can be found before the
    // component has a size. Both passes run through the same steps, which keeps the height in line
    // with the positions.
    const int W = apply ? getWidth() : formWidth;
    const int x = 18, w = juce::jmax (0, W - 36);
    int y = 18;

    const auto place = [apply] (juce::Component& c, int cx, int cy, int cw, int ch)
    {
        // A form narrower than its contents would give negative sizes; they become 0.
        if (apply)
            c.setBounds (cx, cy, juce::jmax (0, cw), juce::jmax (0, ch));
    };

    place (title, x, y, w, 24);
    y += 24 + 2;
    place (subtitle, x, y, w, 36);
    y += 36 + 10;

    // The thank-you lies over the topic and message area and y doesn't advance for it. That works
    // because setSent() shows either these labels or the form fields.
    place (thanksTitle, x, y + 16, w, 26);
    place (thanksText, x, y + 46, w, 40);

    place (topicCaption, x, y, w, 16);
    y += 16 + 4;
    // At a width of 480, w is 444 and each button gets (444 - 16) / 3 = 142. The third takes the
    // rest, 444 - 2 * 150 = 144, so the row ends flush with the column.
    const int buttonWidth = (w - 16) / 3;
    place (bugButton, x, y, buttonWidth, 30);
    place (ideaButton, x + buttonWidth + 8, y, buttonWidth, 30);
    place (otherButton, x + 2 * (buttonWidth + 8), y, w - 2 * (buttonWidth + 8), 30);
    y += 30 + 12;

    // The counter shares the row with the caption: it takes the last 90 px, or the whole width
    // when there is less.
    place (counter, x + w - juce::jmin (w, 90), y, juce::jmin (w, 90), 16);
    place (messageCaption, x, y, w, 16);
    y += 16 + 4;
    place (messageEditor, x, y, w, 104);
    y += 104 + 12;

    if (setupDetails != nullptr)
    {
        place (detailsSwitch, x + 2, y + 1, 40, 22);
        const int rest = w - 48;
        // Measured with the HIDE text whichever of the two the button shows, so the link keeps its
        // place when clicked. It hangs 6 px over the right edge, and the label in front of it gets
        // those 6 px back, so the two just meet.
        const int linkWidth = juce::jmin (rest, textWidth ("HIDE WHAT'S SENT") + 60);
        place (showDetailsButton, x + w + 6 - linkWidth, y, linkWidth, 24);
        place (detailsLabel, x + 48, y, juce::jmax (0, rest - linkWidth + 6), 24);
        y += 24;
        // This row is kept free even while the hint is hidden, so the fields below don't jump when
        // the topic or the switch changes.
        place (detailsHint, x + 48, y, w - 48, 18);
        y += 18;

        if (detailsViewer.isVisible())
        {
            // The open viewer adds 4 + 132 = 136 px, the one part of the height that changes while
            // the form is in use.
            y += 4;
            place (detailsViewer, x, y, w, 132);
            y += 132;
        }

        y += 10;
    }

    place (emailCaption, x, y, w, 16);
    y += 16 + 4;
    place (emailEditor, x, y, w, 30);
    y += 30 + 12;

    place (privacyNote, x, y, w, 30);
    y += 30;
    place (privacyButton, x - 6, y, juce::jmin (w, textWidth ("PRIVACY NOTICE") + 24), 20);
    y += 20 + 10;

    place (closeButton, x + w - 96, y, 96, 34);
    place (sendButton, x, y, 150, 34);
    // The mail button starts 8 px after the 150 px send button and gets 130 px, or less in a
    // narrow form.
    place (emailButton, x + 158, y, juce::jmin (130, w - 158), 34);
    y += 34 + 8;

    place (statusLine, x, y, w, 34);
    // The status line's 34 px count even when it is empty, plus a margin of 18. The form comes to
    // 504 px without setup details, 556 with them and 692 with the viewer open.
    return y + 34 + 18;
}

void FeedbackComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void FeedbackComponent::resized()
{
    // Only places the children; the height it returns is not used, so a resize never sets off
    // another.
    layoutForm (true);
}
