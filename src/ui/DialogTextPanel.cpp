/*
 * Lays out, measures and draws a column of text paragraphs inside a viewport, and ties such a
 * panel to an alert window. addText() and addRow() cut their text into one shared vector, which
 * the content component reads by reference, keeping one text layout per paragraph. Adding text
 * resizes nothing, so fitToWidth() has to run once the text is in: it sizes the content, which
 * rebuilds the layouts, and then the panel. measureHeight() and Content::paint() must add up
 * spacing and text heights alike, or the last lines are cut off.
 */
#include "ui/DialogTextPanel.h"
#include "app/AlertLayout.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"

namespace
{
    const juce::String bullet = juce::String::charToString ((juce::juce_wchar) 0x2022);
    const juce::Identifier panelProperty ("tonmarrDialogTextPanel");

    constexpr int rowCaptionWidth = 64;
    constexpr int margin = 12;
    constexpr int bulletWidth = 14;
    constexpr int verticalPadding = 9;

    juce::Font textFont()   { return semiBoldFont (14.0f); }

    // Keeps the panel alive exactly as long as the alert that holds it in its properties.
    struct PanelHolder : public juce::ReferenceCountedObject
    {
        DialogTextPanel panel;
    };

    void installAlertHooks()
    {
        // The lambdas capture nothing, so the hooks hold on to no panel and can be installed again
        // for each new one. The second ignores a component that is not a text panel.
        setAlertTextPanelHooks ({ [] (const juce::AlertWindow& alert) -> juce::Component* { return findDialogTextPanel (alert); },
                                  [] (juce::Component& panel, int width, int maximumHeight)
                                  {
                                      if (auto* p = dynamic_cast<DialogTextPanel*> (&panel))
                                          p->fitToWidth (width, maximumHeight);
                                  } });
    }
}

//==============================================================================
DialogTextPanel::Content::Content (const std::vector<Paragraph>& p) : paragraphs (p)
{
    setInterceptsMouseClicks (false, false);
}

void DialogTextPanel::Content::layOut()
{
    layouts.clear();
    for (auto& paragraph : paragraphs)
        layouts.push_back (layOutParagraph (paragraph, getWidth()));
}

void DialogTextPanel::Content::resized()
{
    layOut();
}

void DialogTextPanel::Content::paint (juce::Graphics& g)
{
    // Paragraphs are only ever appended, so a differing count is enough to show that the layouts
    // are out of date. This covers text added without a change of size, when resized() does not
    // run.
    if (layouts.size() != paragraphs.size())
        layOut();

    int y = verticalPadding;

    for (size_t i = 0; i < paragraphs.size(); ++i)
    {
        const auto& paragraph = paragraphs[i];
        const auto& layout = layouts[i];
        const auto top = y + paragraph.spaceBefore;
        const auto lineHeight = layout.getNumLines() > 0 ? (int) layout.getLine (0).getLineBoundsY().getLength()
                                                         : (int) textFont().getHeight();
        auto x = paragraph.captionWidth + margin;

        if (paragraph.caption.isNotEmpty())
        {
            g.setColour (Palette::textSecondary);
            g.setFont (headingFont (10.5f, juce::Font::bold));
            g.drawText (paragraph.caption, margin, top, 58, lineHeight, juce::Justification::centredLeft, true);
        }

        if (paragraph.bullet)
        {
            g.setColour (Palette::accent);
            g.setFont (textFont());
            g.drawText (bullet, x, top, bulletWidth, lineHeight, juce::Justification::centredLeft, false);
            x += bulletWidth;
        }

        layout.draw (g, juce::Rectangle<int> (x, top, getWidth() - x - margin, (int) std::ceil (layout.getHeight())).toFloat());
        y = top + (int) std::ceil (layout.getHeight());
    }
}

//==============================================================================
DialogTextPanel::DialogTextPanel() : content (std::make_unique<Content> (paragraphs))
{
    setName ({});
    setViewedComponent (content.get(), false);
    setScrollBarsShown (true, false, false, false);
}

DialogTextPanel::~DialogTextPanel()
{
    setViewedComponent (nullptr, false);
}

int DialogTextPanel::getTextX (const Paragraph& paragraph) noexcept
{
    return paragraph.captionWidth + margin + (paragraph.bullet ? bulletWidth : 0);
}

juce::TextLayout DialogTextPanel::layOutParagraph (const Paragraph& paragraph, int contentWidth)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (paragraph.text, textFont(), Palette::textPrimary);

    juce::TextLayout layout;
    // A bullet in a captioned row starts at 64 + 12 + 14 = 90, so a 300 px content leaves it 300 -
    // 90 - 12 = 198 px. The floor of 40 px keeps the wrap width positive while the content is very
    // narrow or has no size yet.
    layout.createLayout (text, (float) juce::jmax (40, contentWidth - getTextX (paragraph) - margin));
    return layout;
}

int DialogTextPanel::measureHeight (int width) const
{
    if (paragraphs.empty())
        return 18;

    int y = verticalPadding;
    for (auto& paragraph : paragraphs)
        y += (int) std::ceil (layOutParagraph (paragraph, width).getHeight()) + paragraph.spaceBefore;

    return y + verticalPadding;
}

int DialogTextPanel::getMinimumHeight()
{
    return 2 * (int) textFont().getHeight() + 27;
}

void DialogTextPanel::fitToWidth (int width, int availableHeight)
{
    // With a maximum of 240 and 180 available the limit is 180. With 20 available the minimum
    // height wins, so the panel can end up taller than the space offered.
    const auto target = juce::jmax (getMinimumHeight(), juce::jmin (availableHeight, maximumHeight));
    const auto needed = measureHeight (width);

    if (needed <= target)
    {
        content->setSize (width, needed);
        setSize (width, needed);
    }
    else
    {
        // The scroll bar takes width from the text, which may then wrap onto more lines, so the
        // height is measured again for the narrower content.
        const auto textWidth = width - getScrollBarThickness();
        content->setSize (textWidth, measureHeight (textWidth));
        setSize (width, target);
    }
}

void DialogTextPanel::addText (const juce::String& text)
{
    addParagraphs ({}, text, 0);
}

void DialogTextPanel::addRow (const juce::String& caption, const juce::String& text)
{
    addParagraphs (caption.toUpperCase(), text, rowCaptionWidth);
}

void DialogTextPanel::addParagraphs (const juce::String& caption, const juce::String& text, int captionWidth)
{
    const auto panelWasEmpty = paragraphs.empty();
    bool first = true, gap = false;

    for (auto line : juce::StringArray::fromLines (text.replaceCharacter ('\t', ' ')))
    {
        line = line.trim();

        if (line.isEmpty())
        {
            // Blank lines before the first paragraph leave no gap, several in a row count as one,
            // and trailing ones have no effect.
            gap = ! first;
            continue;
        }

        Paragraph paragraph;
        paragraph.captionWidth = captionWidth;

        // At most one marker is removed: "- - a" becomes a bullet with the text "- a". The line is
        // trimmed already, so a lone "-" does not match "- " and stays plain text.
        for (auto marker : { juce::String ("- "), juce::String ("* "), bullet })
        {
            if (line.startsWith (marker))
            {
                paragraph.bullet = true;
                line = line.substring (marker.length()).trim();
                break;
            }
        }

        paragraph.text = line;

        if (first)
        {
            paragraph.caption = caption;
            paragraph.spaceBefore = panelWasEmpty ? 0 : (caption.isNotEmpty() ? 6 : 10);
        }
        else
        {
            paragraph.spaceBefore = gap ? 10 : 3;
        }

        paragraphs.push_back (paragraph);
        first = false;
        gap = false;
    }

    updateDescription();
    content->repaint();
}

void DialogTextPanel::updateDescription()
{
    juce::String description;

    for (size_t i = 0; i < paragraphs.size(); ++i)
    {
        const auto& p = paragraphs[i];

        // A space of 10 is the larger gap set in addParagraphs() and becomes an empty line here,
        // so the two places have to change together.
        if (i > 0)
            description << (p.spaceBefore == 10 ? "\n\n" : "\n");

        if (p.caption.isNotEmpty())
            description << p.caption << ": ";
        if (p.bullet)
            description << bullet << " ";

        description << p.text;
    }

    setDescription (description);
}

void DialogTextPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
}

void DialogTextPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that scrolled text cannot cover the frame. The half pixel offset
    // puts the 1 px line on whole pixels.
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 6.0f, 1.0f);
}

//==============================================================================
DialogTextPanel& addDialogTextPanel (juce::AlertWindow& alert, int maximumHeight)
{
    // The alert layouts of the application core reach the panel through these hooks.
    installAlertHooks();

    // The alert does not delete a custom component, so its properties own the panel: the var keeps
    // a reference to the holder after this local pointer is gone, and the panel goes when that
    // reference does.
    juce::ReferenceCountedObjectPtr<PanelHolder> holder (new PanelHolder());
    auto& panel = holder->panel;
    panel.setMaximumHeight (maximumHeight);

    alert.getProperties().set (panelProperty, juce::var (holder.get()));
    alert.addCustomComponent (&panel);
    return panel;
}

DialogTextPanel* findDialogTextPanel (const juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (auto* panel = dynamic_cast<DialogTextPanel*> (child))
            return panel;

    return nullptr;
}
