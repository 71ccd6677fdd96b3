#pragma once

#include "ui/RoundedListBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "platform/Hook.h"

// The content of the About window: the logo, the tagline, the version, the
// maker's notice, the EULA, PRIVACY, SUPPORT and FEEDBACK links, and a
// scrolling list of the notices of the libraries the program is built with,
// word-wrapped to the list's width, with a COPY button. Message thread only.
class AboutComponent : public juce::Component,
                       private juce::ListBoxModel
{
public:
    AboutComponent();
    ~AboutComponent() override;

    // FEEDBACK: the owner opens the feedback form.
    Hook<void()> onSendFeedback;

    // The notices as built in, with their CR LF line ends.
    static juce::String getNoticesText();

    // Wraps the notices for a list of that width; nothing when the width is unchanged.
    void rewrapNotices (int width);
    const juce::StringArray& getWrappedLines() const noexcept { return wrappedLines; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend class AboutComponentInspector;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    juce::StringArray noticeLines, wrappedLines;
    int wrapWidth = 0;
    juce::Image logo;

    juce::Label versionLabel, taglineLabel, noticeLabel, noticesHeading;
    juce::TextButton copyButton { "COPY" }, eulaButton { "EULA" }, privacyButton { "PRIVACY" },
        supportButton { "SUPPORT" }, feedbackButton { "FEEDBACK" };
    RoundedListBox notices { "Third-party notices" };
    juce::Rectangle<int> logoArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
