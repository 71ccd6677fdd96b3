/*
 * Builds the About content once in the constructor and lays it out from the top down on every
 * resize. The notices are split into source lines at construction; resized() passes the list's
 * usable width to rewrapNotices(), which turns those lines into display rows, and the list reads
 * the rows back through the list model methods. wrapWidth remembers the last width, so the source
 * lines have to be there before the first resize. The link buttons go through the launcher, which
 * answers through a callback.
 */
#include "settings/AboutComponent.h"
#include "app/AlertLayout.h"
#include "platform/Launcher.h"
#include "settings/ServiceAddresses.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "look/UiFonts.h"
#include "TonmarrBinaryData.h"

namespace
{
    void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                     juce::Justification justification = juce::Justification::centred)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
    }

    // A page in the browser; when none opens, an alert gives the address.
    void openPage (juce::Component& about, const juce::String& address)
    {
        if (address.isEmpty())
            return;

        // The safe pointer turns null when the component is deleted, so an answer that comes after
        // that shows no alert.
        juce::Component::SafePointer<juce::Component> safe (&about);
        Launcher::openLinkWhenSettled (address,
                                       [safe, address] (const juce::String& error)
                                       {
                                           if (safe != nullptr && error.isNotEmpty())
                                               showOkAlert (juce::MessageBoxIconType::WarningIcon, "Could not open your browser",
                                                            "Open this page in your browser: " + address, safe, nullptr);
                                       });
    }
}

AboutComponent::AboutComponent()
    : logo (getLogoImage())
{
    styleLabel (versionLabel, "Version " + ServiceAddresses::getVersionText(), uiFont (13.0f), Palette::textSecondary);
    styleLabel (taglineLabel, "PLAY. PRACTICE. JAM.", headingFont (10.5f, juce::Font::bold), Palette::textPrimary);
    styleLabel (noticeLabel,
                "Tonmarr is free software under the GNU General Public License, version 3 or later.\n"
                    + juce::String (ServiceAddresses::websiteHostName) + "  |  " + ServiceAddresses::supportEmailAddress,
                uiFont (12.0f), Palette::textSecondary);
    styleLabel (noticesHeading, "THIRD-PARTY NOTICES", headingFont (10.5f, juce::Font::bold), Palette::textSecondary,
                juce::Justification::centredLeft);

    for (auto* label : { &versionLabel, &taglineLabel, &noticeLabel, &noticesHeading })
        addAndMakeVisible (*label);

    copyButton.setTooltip ("Copy the third-party notices to the clipboard");
    copyButton.onClick = [] { juce::SystemClipboard::copyTextToClipboard (getNoticesText()); };
    eulaButton.onClick = [this] { openPage (*this, ServiceAddresses::getLicenceAgreementAddress()); };
    privacyButton.onClick = [this] { openPage (*this, ServiceAddresses::getPrivacyPageAddress()); };
    supportButton.onClick = [this] { openPage (*this, ServiceAddresses::getSupportPageAddress()); };
    feedbackButton.setTooltip ("Tell the developer what you think. Every message gets read.");
    feedbackButton.onClick = [this]
    {
        // Without a hook from the owner the click does nothing.
        if (onSendFeedback != nullptr)
            onSendFeedback();
    };

    for (auto* button : { &copyButton, &eulaButton, &privacyButton, &supportButton, &feedbackButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::panel);
        button->setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
        addAndMakeVisible (*button);
    }

    notices.setModel (this);
    notices.setTitle ("Third-party notices");
    notices.setRowHeight (16);
    notices.setColour (juce::ListBox::backgroundColourId, Palette::panel);
    notices.setColour (juce::ListBox::outlineColourId, Palette::outline);
    addAndMakeVisible (notices);

    // The lines come before setSize(), which leads to resized() and wraps them; lines added later
    // would stay out of the list until the width changes. addLines breaks at CR LF as well, so no
    // line end gets into a row.
    noticeLines.addLines (getNoticesText());
    setSize (520, 560);
}

AboutComponent::~AboutComponent()
{
    // The list holds a plain pointer to this object as its model, so it lets go before the members
    // are destroyed.
    notices.setModel (nullptr);
}

juce::String AboutComponent::getNoticesText()
{
    return juce::String::fromUTF8 (TonmarrBinaryData::ThirdPartyLicences_txt, TonmarrBinaryData::ThirdPartyLicences_txtSize);
}

//==============================================================================
void AboutComponent::resized()
{
    // At 520 by 560, inner is 488 and bottom is 544: the logo gets y 20 to 84, the tagline 92 to
    // 112, and the list at the end 242 to 544. In a window that is too short, bottom - y reaches 0
    // or less and the later pieces get no height.
    const auto width = getWidth(), height = getHeight();
    const auto inner = juce::jmax (0, width - 32);
    const auto bottom = juce::jmax (16, height - 16);
    auto y = 16;

    // Each piece takes its height, or what is left of it.
    auto take = [&] (int gap, int nominal)
    {
        y += gap;
        const auto h = juce::jlimit (0, nominal, bottom - y);
        const juce::Rectangle<int> area (16, y, inner, juce::jmax (0, h));
        y += juce::jmax (0, h);
        return area;
    };

    logoArea = take (4, 64);
    taglineLabel.setBounds (take (8, 20));
    versionLabel.setBounds (take (0, 20));
    noticeLabel.setBounds (take (0, 36));

    const auto links = take (6, 26);
    const auto quarter = inner / 4;
    juce::TextButton* linkButtons[] = { &eulaButton, &privacyButton, &supportButton, &feedbackButton };

    for (int i = 0; i < 4; ++i)
    {
        // The last cell takes what the division leaves over: an inner width of 490 gives 122, 122,
        // 122 and 124. Each button is 6 px narrower than its cell, which leaves 3 px on both
        // sides.
        const auto cell = i < 3 ? quarter : inner - 3 * quarter;
        linkButtons[i]->setBounds (16 + i * quarter + 3, links.getY(), juce::jmax (0, cell - 6), links.getHeight());
    }

    // Without the driver logo of other systems: 8 px of space after the 6.
    const auto headingRow = take (6 + 8, 22);
    const auto copyWidth = juce::jmin (inner, 64);
    copyButton.setBounds (width - 16 - copyWidth, headingRow.getY(), copyWidth, headingRow.getHeight());
    noticesHeading.setBounds (16, headingRow.getY(), juce::jmax (0, width - 16 - copyWidth - 16), headingRow.getHeight());

    y += 6;
    notices.setBounds (16, y, inner, juce::jmax (0, bottom - y));
    // The scroll bar's width is taken off whether or not it shows, so the wrapping doesn't depend
    // on its coming and going.
    rewrapNotices (notices.getWidth() - notices.getViewport()->getScrollBarThickness());
}

void AboutComponent::rewrapNotices (int width)
{
    if (width == wrapWidth)
        return;

    wrapWidth = width;
    wrappedLines.clear();

    const auto font = uiFont (12.0f);
    // The 16 px are the two 8 px margins in paintListBoxItem(), which also draws in this font.
    // Both places have to change together, or rows are cut off or break too early.
    const auto limit = (float) juce::jmax (width - 16, 80);
    auto fits = [&] (const juce::String& text) { return font.getStringWidthFloat (text) <= limit; };

    for (const auto& line : noticeLines)
    {
        int leading = 0;
        while (leading < line.length() && juce::CharacterFunctions::isWhitespace (line[leading]))
            ++leading;

        // Each leading white-space character, a tab included, becomes one space, and continuation
        // rows repeat the indent.
        const auto indent = juce::String::repeatedString (" ", leading);
        auto current = indent;
        bool placed = false;

        for (auto word : juce::StringArray::fromTokens (line.substring (leading), " ", {}))
        {
            // Several spaces in a row give empty tokens; skipping them leaves one space between
            // words.
            if (word.isEmpty())
                continue;

            // placed tells whether the row has a word yet: the first follows the indent directly,
            // later ones follow a space.
            const auto candidate = placed ? current + " " + word : current + word;

            if (fits (candidate))
            {
                current = candidate;
                placed = true;
                continue;
            }

            if (placed)
            {
                wrappedLines.add (current);
                current = indent;
            }

            // A word wider than the row is cut into pieces that each fill one.
            while (word.length() >= 2 && ! fits (current + word))
            {
                int n = word.length() - 1;
                // Looks for the longest piece that fits, from one character less than the word
                // down. When not even two characters fit, one is taken all the same, so the word
                // gets shorter in every round and the loop ends.
                while (n >= 2 && ! fits (current + word.substring (0, n)))
                    --n;

                if (n < 2)
                    n = 1;

                wrappedLines.add (current + word.substring (0, n));
                current = indent;
                word = word.substring (n);
            }

            current += word;
            placed = true;
        }

        // The last row of each line is still pending here. A blank line has no words and adds an
        // empty row, which keeps paragraphs apart.
        wrappedLines.add (current);
    }

    notices.updateContent();
    notices.repaint();
}

int AboutComponent::getNumRows()
{
    return wrappedLines.size();
}

void AboutComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may also ask for rows past the end, to fill its visible area.
    if (! juce::isPositiveAndBelow (row, wrappedLines.size()))
        return;

    g.setFont (uiFont (12.0f));
    g.setColour (Palette::textSecondary);
    g.drawText (wrappedLines[row], 8, 0, width - 16, height, juce::Justification::centredLeft, false);
}

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);

    if (logo.isValid() && ! logoArea.isEmpty())
        drawLogo (g, logoArea.toFloat(), 0);
}
