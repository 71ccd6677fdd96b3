#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The scrolling block of paragraphs a dialog can carry below its message:
// plain lines, bullets ("- ", "* " or a bullet character at the start of a
// line) and rows under an upper-case caption. It is as tall as its text up to
// its maximum height, then scrolls. Message thread only.
class DialogTextPanel : public juce::Viewport
{
public:
    struct Paragraph
    {
        juce::String caption;   // may be empty
        juce::String text;
        bool bullet = false;
        int captionWidth = 0;   // px before the text
        int spaceBefore = 0;    // px above the paragraph
    };

    // The laid-out paragraphs inside the viewport; it takes no mouse clicks.
    class Content : public juce::Component
    {
    public:
        explicit Content (const std::vector<Paragraph>& paragraphs);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void layOut();

        const std::vector<Paragraph>& paragraphs;
        std::vector<juce::TextLayout> layouts;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    static constexpr int defaultMaximumHeight = 240;

    DialogTextPanel();
    ~DialogTextPanel() override;

    // The paragraphs of a text; an empty line leaves a larger gap.
    void addText (const juce::String& text);

    // The paragraphs of a text under the caption in upper case, with a 64 px caption column.
    void addRow (const juce::String& caption, const juce::String& text);

    // Gives the panel the width and its text's height, but no more than the
    // smaller of the available and the maximum height (never below two lines);
    // a taller text is laid out beside the scroll bar and scrolls.
    void fitToWidth (int width, int availableHeight);

    void setMaximumHeight (int height) noexcept   { maximumHeight = height; }
    int getMaximumHeight() const noexcept         { return maximumHeight; }

    const std::vector<Paragraph>& getParagraphs() const noexcept   { return paragraphs; }
    Content& getContent() noexcept                                 { return *content; }

    // The height the paragraphs need at a width.
    int measureHeight (int width) const;

    // The smallest height a fitted panel that scrolls is given.
    static int getMinimumHeight();

    // Where a paragraph's text starts, and its text laid out for a content width.
    static int getTextX (const Paragraph& paragraph) noexcept;
    static juce::TextLayout layOutParagraph (const Paragraph& paragraph, int contentWidth);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    void addParagraphs (const juce::String& caption, const juce::String& text, int captionWidth);
    void updateDescription();

    std::vector<Paragraph> paragraphs;
    std::unique_ptr<Content> content;
    int maximumHeight = defaultMaximumHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogTextPanel)
};

// A new text panel that lives as long as the alert and is shown as its
// custom component; the alert layouts place it below the message.
DialogTextPanel& addDialogTextPanel (juce::AlertWindow& alert, int maximumHeight = DialogTextPanel::defaultMaximumHeight);

// The first child of the component that is a text panel, or null.
DialogTextPanel* findDialogTextPanel (const juce::Component& component);
