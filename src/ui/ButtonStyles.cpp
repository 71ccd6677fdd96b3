/*
 * Draws the text or icon on top of a button's pad, and supplies the caption font, the LED dot and
 * the key hint badge. drawButtonStyleContent sorts a button in a fixed order: a first group of
 * styles, then buttons in an alert window, then the dropdown flag, then the remaining styles, then
 * icon buttons, and last a plain caption. The helpers read the button's state and named properties
 * on each call and keep nothing. drawButtonStylePad hands the pad to ButtonPadDrawing, which in
 * turn uses drawLed from here.
 */
#include "ui/ButtonStyles.h"
#include "ui/ButtonPadDrawing.h"
#include "ui/ButtonStyleTerms.h"
#include "ui/IconButtonDrawing.h"
#include "ui/LogoAndBadges.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "ui/StyleDrawing.h"
#include "look/ToolIcons.h"
#include "audio/PluginCategory.h"

namespace
{
    using namespace buttonstyleterms;

    //==========================================================================
    // Content of the named styles.

    void drawFloatingBarClose (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto box = Rectangle<float> (8.0f, 8.0f).withCentre (b.getLocalBounds().toFloat().getCentre());
        g.setColour (b.isEnabled() ? Palette::textPrimary : Palette::textSecondary);
        strokeLine (g, box.getX(), box.getY(), box.getRight(), box.getBottom(), 1.2f);
        strokeLine (g, box.getRight(), box.getY(), box.getX(), box.getBottom(), 1.2f);
    }

    juce::Colour quietIconColour (const juce::Button& b, bool idle, float idleAlpha)
    {
        if (! b.isEnabled())
            return Palette::textSecondary;
        return idle ? Palette::textPrimary.withAlpha (idleAlpha) : Palette::textPrimary;
    }

    // Without text the drum icon stands alone in the middle; with text the row is icon, caption
    // and chevron. glow tints the icon and caption, while the chevron keeps the combo box arrow
    // colour.
    void drawJamDrums (juce::Graphics& g, juce::LookAndFeel& lf, const juce::TextButton& b)
    {
        const auto colour = has (b, StyleProperty::glow) ? Palette::accent : Palette::textPrimary;
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto text = b.getButtonText();

        if (text.isEmpty())
        {
            drawPluginCategoryIcon (g, "drums", rect ((w - 38.0f) / 2.0f + 4.0f, (h - 28.0f) / 2.0f + 2.0f, 30.0f, 24.0f), colour);
            return;
        }

        // Widths are handed out from the left, each capped by what remains, so a narrow button
        // gives zero widths and not negative ones. At w = 160, p is 10, c is 38, r is 112 and gap
        // is 8; the caption starts at 56, is 74 wide and ends 30 px before the right edge, clear
        // of the chevron.
        const float p = juce::jmin (w, 10.0f);
        const float c = juce::jmin (w - p, 38.0f);
        drawPluginCategoryIcon (g, "drums", rect (p + (c - 30.0f) / 2.0f, (h - 24.0f) / 2.0f, 30.0f, 24.0f), colour);

        const float r = w - p - c;
        const float gap = juce::jmin (r, 8.0f);
        g.setColour (colour);
        g.setFont (headingFont (14.0f, juce::Font::bold));
        g.drawFittedText (text, rect (p + c + gap, 0.0f, (r - gap) - juce::jmin (r - gap, 30.0f), h).toNearestInt(),
                          juce::Justification::centredLeft, 1);

        g.setColour (lf.findColour (juce::ComboBox::arrowColourId));
        chevronDown (g, w - 18.5f, h / 2.0f - 2.5f, 4.0f, 5.0f, 1.6f);
    }

    void drawPartName (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto font = headingFont (15.0f, juce::Font::bold);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        // The 2 px of slack keep rounding from cutting the last letter. The chevron is placed from
        // this width, so it moves with the name: 60 px of text gives 62, which puts the chevron's
        // centre at 74.
        const float width = juce::jmin (w - 4.0f, textWidth (font, b.getButtonText()) + 2.0f);

        g.setFont (font);
        g.setColour (has (b, StyleProperty::current) ? Palette::accent : Palette::textPrimary);
        g.drawText (b.getButtonText(), rect (4.0f, 0.0f, width, h), juce::Justification::centredLeft, false);

        g.setColour (Palette::textSecondary);
        chevronDown (g, 4.0f + width + 8.0f, h / 2.0f - 2.0f, 4.0f, 4.5f, 1.5f);
    }

    void drawFreeLoop (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto icon = LF::text (b, StyleProperty::loopIcon);
        const auto font = headingFont (14.0f, juce::Font::bold);
        const float a = b.isEnabled() ? 1.0f : 0.35f;
        // The two-disc and figure-eight icons need 24 px. Any other value takes 18 px, and one
        // with no branch below leaves that space blank.
        const float iw = (icon == "dub" || icon == "loop") ? 24.0f : 18.0f;
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        // Icon, 8 px gap and text are centred as one group. At w = 120 with an 18 px icon and 40
        // px of text the group is 66 wide, so left is 27 and the text starts at 53.
        const float left = w / 2.0f - (iw + 8.0f + textWidth (font, b.getButtonText())) / 2.0f;
        const float cy = h / 2.0f;
        const auto red = Palette::recordRed.withAlpha (a);

        if (icon == "rec")
        {
            fillCircle (g, left + 1.5f, cy - 7.5f, 15.0f, red);
        }
        else if (icon == "dub")
        {
            // The paler disc goes first so that the stronger one lies over its right part;
            // together they span the 24 px of iw. When disabled, the 0.55 multiplies the 0.35
            // already in red.
            fillCircle (g, left, cy - 6.75f, 13.5f, red.withMultipliedAlpha (0.55f));
            fillCircle (g, left + 9.0f, cy - 7.5f, 15.0f, red);
        }
        else if (icon == "play")
        {
            juce::Path triangle;
            triangle.addTriangle (left + 1.5f, cy - 9.0f, left + 1.5f, cy + 9.0f, left + 16.5f, cy);
            g.setColour (Palette::green.withAlpha (a));
            g.fillPath (triangle);
        }
        else if (icon == "loop")
        {
            g.setColour (Palette::green.withAlpha (a));
            g.strokePath (figureEight ({ left + 12.0f, cy }, 10.5f, 6.3f), stroke (2.7f));
        }
        else if (icon == "stop")
        {
            g.setColour (Palette::textPrimary.withAlpha (a));
            g.fillRoundedRectangle (left + 1.5f, cy - 7.5f, 15.0f, 15.0f, 2.25f);
        }

        g.setFont (font);
        g.setColour (b.isEnabled() ? Palette::textPrimary : Palette::textSecondary);
        g.drawText (b.getButtonText(), rect (left + iw + 8.0f, 0.0f, w - (left + iw + 8.0f), h),
                    juce::Justification::centredLeft, false);
    }

    void drawPracticeExplorer (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto origin = Rectangle<float> (18.0f, 18.0f).withCentre (b.getLocalBounds().toFloat().getCentre()).getPosition();
        const auto at = juce::AffineTransform::translation (origin);

        juce::Path figure;
        for (auto centre : { Point<float> (4.0f, 14.6f), Point<float> (12.9f, 11.6f) })
        {
            juce::Path head;
            // The ellipse is built around the origin so the rotation tilts it in place; the move
            // to its centre has to come after.
            head.addEllipse (-3.9f, -2.8f, 7.8f, 5.6f);
            head.applyTransform (juce::AffineTransform::rotation (-0.42f).translated (centre));
            figure.addPath (head);
        }

        juce::Path stems;
        // One closed outline holds both stems and the slanted beam between them, so the rounding
        // below works on the figure as a whole. The stems end at 11.6 and 14.6, the heights of the
        // two head centres.
        const Point<float> corners[] = { { 6.3f, 3.0f }, { 17.2f, 0.2f }, { 17.2f, 11.6f }, { 15.5f, 11.6f },
                                         { 15.5f, 3.4f }, { 8.0f, 5.3f }, { 8.0f, 14.6f }, { 6.3f, 14.6f } };
        stems.startNewSubPath (corners[0]);
        for (size_t i = 1; i < std::size (corners); ++i)
            stems.lineTo (corners[i]);
        stems.closeSubPath();
        figure.addPath (stems.createPathWithRoundedCorners (0.7f));

        g.setColour (quietIconColour (b, idle, 0.8f));
        g.fillPath (figure, at);
    }

    void drawPracticeJournal (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto box = Rectangle<float> (18.0f, 14.0f).withCentre (b.getLocalBounds().toFloat().getCentre());
        const float l = box.getX(), t = box.getY(), s = l + 9.0f;

        juce::Path book;
        // The outline starts at the top of the spine, runs round the left page and then the right,
        // and returns; the last line draws the spine itself. The control points at s - 4.5 and s +
        // 4.5 lie in the middle of each 9 px page.
        book.startNewSubPath (s, t + 2.0f);
        book.quadraticTo (s - 4.5f, t - 0.5f, l, t + 1.0f);
        book.lineTo (l, t + 13.0f);
        book.quadraticTo (s - 4.5f, t + 11.5f, s, t + 14.0f);
        book.quadraticTo (s + 4.5f, t + 11.5f, l + 18.0f, t + 13.0f);
        book.lineTo (l + 18.0f, t + 1.0f);
        book.quadraticTo (s + 4.5f, t - 0.5f, s, t + 2.0f);
        book.lineTo (s, t + 14.0f);

        // glow is tested before quietIconColour, so a glowing button keeps the accent colour
        // whether it is idle or disabled.
        g.setColour (has (b, StyleProperty::glow) ? Palette::accent : quietIconColour (b, idle, 0.8f));
        g.strokePath (book, stroke (1.6f));
    }

    void drawAlertButtonText (juce::Graphics& g, const juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto font = headingFont (juce::jmin (h / 2.0f, 12.5f), juce::Font::bold);
        auto colour = offTextColour (b);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        g.setFont (font);
        g.setColour (colour);
        // Half the kerning moves the text right to balance the space that follows the last letter,
        // which would otherwise make the centred caption sit left.
        g.drawText (b.getButtonText().toUpperCase(), rect (4.0f + kerningOffset (font) / 2.0f, 0.0f, w - 8.0f, h),
                    juce::Justification::centred, true);
    }

    void drawDropdown (juce::Graphics& g, juce::LookAndFeel_V4& lf, juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const bool wide = w >= 120.0f;
        const bool name = has (b, StyleProperty::nameDropdown);
        const bool left = name && ! has (b, StyleProperty::centred);

        g.setColour (lf.findColour (juce::ComboBox::arrowColourId));
        // floor gives odd and even heights the same half-pixel position: 26 and 27 both put the
        // chevron's top at 10.5.
        chevronDown (g, wide ? w - 18.0f : w - 12.0f, std::floor (h / 2.0f) - 2.5f, 4.0f, 5.0f, 1.6f);

        auto colour = has (b, StyleProperty::placeholder) ? Palette::textSecondary : textColour (b);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        // d and q are the space kept left and right of the text, with q covering the chevron. A
        // centred dropdown 160 px wide leaves 160 - 12 - 40 = 108, so its text is centred at 66,
        // in the room beside the chevron and not in the whole button.
        const float d = left ? 13.0f : (wide ? 12.0f : 6.0f);
        const float q = wide ? 40.0f : 18.0f;
        g.setFont (name ? semiBoldFont (14.0f) : lf.getTextButtonFont (b, b.getHeight()));
        g.setColour (colour);
        g.drawText (b.getButtonText(), rect (d, 0.0f, w - d - q, h),
                    left ? juce::Justification::centredLeft : juce::Justification::centred, true);
    }

    void drawLinkBadge (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        // A badge is quiet when it has no link and the pointer is elsewhere; hover or press lights
        // it even without a link.
        const bool quiet = idle && ! LF::flag (b, StyleProperty::hasLink, true);
        const auto pick = [&] (juce::Colour lit)
        {
            if (! b.isEnabled())
                return Palette::textSecondary.withAlpha (0.5f);
            return quiet ? Palette::textSecondary : lit;
        };

        if (b.getComponentID() == "linkLesson")
        {
            const Point<float> c (9.0f, 9.0f);
            // The coordinates are for an 18 by 18 square at the button's top left, with nothing
            // centred or scaled. The triangle stays white in each state; only the disc takes the
            // picked colour.
            fillCircle (g, 1.0f, 1.0f, 16.0f, pick (Palette::red));
            juce::Path triangle;
            triangle.addTriangle (c.x - 2.5143f, c.y - 3.8857f, c.x - 2.5143f, c.y + 3.8857f, c.x + 4.1143f, c.y);
            g.setColour (juce::Colours::white);
            g.fillPath (triangle);
        }
        else
        {
            g.setColour (pick (Palette::accent));
            paintToolIcon (g, 21, { 0.0f, 0.0f, 18.0f, 18.0f });
        }
    }

    // The flag and fit icons: paths on a 24-unit grid shown at 0.75 in an 18 px square.
    void drawGridIcon (juce::Graphics& g, const juce::TextButton& b, const juce::Path& path, float width, juce::Colour colour)
    {
        // The saved state limits the transform to this icon. Because the stroke is scaled too, a
        // width of 2.2 comes out as 1.65 px, and 1.8 as 1.35.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (0.75f)
                            .translated (((float) b.getWidth() - 18.0f) / 2.0f, ((float) b.getHeight() - 18.0f) / 2.0f));
        g.setColour (colour);
        g.strokePath (path, stroke (width));
    }

    void drawPracticeMarker (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        juce::Path flag;
        flag.startNewSubPath (5.0f, 21.0f);
        for (auto p : { Point<float> (5, 3), Point<float> (20, 3), Point<float> (16, 8), Point<float> (20, 13), Point<float> (5, 13) })
            flag.lineTo (p);
        drawGridIcon (g, b, flag, 2.2f, practiceToolColour (b, idle));
    }

    void drawPracticeFit (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        juce::Path fit;
        auto add = [&fit] (std::initializer_list<Point<float>> points)
        {
            // The first point opens a new subpath, so the strokes are not joined to each other. It
            // is read before the loop tests for the end, so a list needs at least one point.
            auto next = points.begin();
            fit.startNewSubPath (*next);
            while (++next != points.end())
                fit.lineTo (*next);
        };
        add ({ { 3, 5 }, { 3, 19 } });
        add ({ { 21, 5 }, { 21, 19 } });
        add ({ { 6, 12 }, { 18, 12 } });
        add ({ { 9, 9 }, { 6, 12 }, { 9, 15 } });
        add ({ { 15, 9 }, { 18, 12 }, { 15, 15 } });

        const auto colour = ! b.isEnabled() ? Palette::textSecondary.withAlpha (0.4f)
                                            : (idle ? Palette::textSecondary.withAlpha (0.85f) : Palette::accent);
        drawGridIcon (g, b, fit, 1.8f, colour);
    }

    void drawControlIcon (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const auto id = b.getComponentID();
        const int icon = id == "controlDecrease" ? 13 : id == "controlIncrease" ? 14 : id == "controlPrevious" ? 9 : 10;
        // The icon keeps 3 px free on each side of the shorter edge and grows no larger than 18: a
        // 20 by 30 button gives 14. At 6 px or less there is no room and nothing is painted.
        const auto side = juce::jmin ((float) juce::jmin (b.getWidth(), b.getHeight()) - 6.0f, 18.0f);
        if (side <= 0.0f)
            return;

        g.setColour (practiceToolColour (b, idle));
        paintToolIcon (g, icon, Rectangle<float> (side, side).withCentre (b.getLocalBounds().toFloat().getCentre()));
    }

    void drawSceneLetter (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto s = sceneColour (LF::integer (b, StyleProperty::sceneIndex, -1));
        const bool active = has (b, StyleProperty::sceneActive);
        const bool longText = b.getButtonText().length() > 1;

        // In the scene bar ButtonPadDrawing fills the active pad with the scene's own colour, so
        // the letter turns dark to stand out. Outside the bar there is no pad, and full strength
        // against 0.4 marks the active scene.
        if (has (b, StyleProperty::sceneBar))
        {
            g.setFont (uiFont (longText ? 10.0f : 12.0f, juce::Font::bold));
            g.setColour (active ? Palette::darkest : s);
        }
        else
        {
            g.setFont (uiFont (longText ? 10.0f : 11.0f, juce::Font::bold));
            g.setColour (active ? s : s.withAlpha (0.4f));
        }

        g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
    }

    void drawAppModeLink (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        const bool on = b.getToggleState();
        const auto c = on ? Palette::accent : (idle ? Palette::textPrimary.withAlpha (0.72f) : Palette::textPrimary);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float x = 4.0f, a = w - 8.0f, h0 = h - 6.0f;
        // The caption takes up to 17 px at the bottom and the icon gets what is left less a 2 px
        // gap. At h = 48, h0 is 42, l is 17, captionTop is 28 and iconBox is 23. From h = 6 up,
        // the jmin calls keep these heights from going negative.
        const float l = juce::jmin (h0, 17.0f);
        const float captionTop = 3.0f + (h0 - l);
        const float iconBox = (h0 - l) - juce::jmin (h0 - l, 2.0f);

        const auto mode = LF::text (b, StyleProperty::modeIcon);
        const bool play = mode == "play";
        const float ih = play ? iconBox : 0.9f * iconBox;
        const float iw = play ? 1.2f * ih : 1.55f * ih;
        drawModeIcon (g, mode, Rectangle<float> (iw, ih).withCentre (rect (x, 3.0f, a, iconBox).getCentre()), c);

        const auto font = headingFont (13.0f, juce::Font::bold);
        g.setFont (font);
        g.setColour (on ? Palette::textPrimary : c);
        g.drawText (b.getButtonText(), rect (x + kerningOffset (font) / 2.0f, captionTop, a, l),
                    juce::Justification::centred, false);
    }

    void drawSidebarTab (juce::Graphics& g, const juce::TextButton& b, bool idle)
    {
        g.setColour (b.getToggleState() ? Palette::accent : (idle ? Palette::textSecondary : Palette::textPrimary));
        g.setFont (headingFont (12.5f, juce::Font::bold));
        g.drawFittedText (b.getButtonText(), 0, 0, b.getWidth(), b.getHeight() - 1, juce::Justification::centred, 1);
    }

    void drawRigTab (juce::Graphics& g, const juce::TextButton& b)
    {
        const bool muted = has (b, StyleProperty::pathMuted);
        const bool on = b.getToggleState();
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto iconColour = muted ? Palette::textSecondary : (on ? Palette::accent : Palette::textPrimary.withAlpha (0.8f));

        const float room = juce::jmax (w - 16.0f, 0.0f);
        // Inside the 8 px margins, 18 px are held back on the right before icon, gap and text
        // share the rest. At w = 100, room is 84, s is 66, iw is 20 and gap is 5, so the text
        // starts at 33 and is 41 wide. As a tab narrows, the text shrinks first, then the gap,
        // then the icon's share.
        const float s = room - juce::jmin (room, 18.0f);
        const float iw = juce::jmin (s, 20.0f);

        // The icon hangs on the exact caption, so renaming or translating KEYS would switch that
        // tab to the other icon.
        if (b.getButtonText() == "KEYS")
            drawPluginCategoryIcon (g, "keys", rect (8.0f, 0.0f, iw, h), iconColour);
        else
            drawModeIcon (g, "play", rect (8.0f + (iw - 20.0f) / 2.0f, (h - 24.0f) / 2.0f, 20.0f, 24.0f), iconColour);

        const float gap = juce::jmin (s - iw, 5.0f);
        g.setColour (muted ? Palette::textSecondary : (on ? Palette::textPrimary : Palette::textPrimary.withAlpha (0.7f)));
        g.setFont (headingFont (12.0f, juce::Font::bold));
        g.drawText (b.getButtonText(), rect (8.0f + iw + gap, 0.0f, s - iw - gap, h), juce::Justification::centredLeft, true);
    }

    void drawModeToggle (juce::Graphics& g, const juce::TextButton& b)
    {
        const auto font = headingFont (12.0f, juce::Font::bold);
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto detail = LF::text (b, StyleProperty::detail);

        g.setFont (font);
        g.setColour (textColour (b));

        if (detail.isEmpty())
        {
            g.drawText (b.getButtonText(), rect (0.0f, 0.0f, w, h), juce::Justification::centredLeft, false);
            return;
        }

        // Rounding up and adding 1 keeps the last letter from being cut. A 40.3 px label gives
        // first = 42, the separator at 49 and the detail at 58, which then has the remaining
        // width.
        const float first = juce::jmin (w, std::ceil (textWidth (font, b.getButtonText())) + 1.0f);
        g.drawText (b.getButtonText(), rect (0.0f, 0.0f, first, h), juce::Justification::centredLeft, false);

        const float separator = first + 7.0f;
        g.setColour (Palette::outline.brighter (0.3f));
        g.fillRect (rect (separator, (h - 12.0f) / 2.0f, 1.0f, 12.0f));

        const float detailX = separator + 1.0f + 8.0f;
        g.setColour (textColour (b));
        g.drawText (detail, rect (detailX, 0.0f, w - detailX, h), juce::Justification::centredLeft, true);
    }

    void drawRiffPlayMode (juce::Graphics& g, const juce::TextButton& b)
    {
        const bool workspace = has (b, StyleProperty::jamWorkspaceTab);
        // A workspace tab that is on swaps its text colour for its glowColour, or for accent if
        // that property is absent. Here glowColour counts without the glow flag.
        auto colour = textColour (b);
        if (workspace && b.getToggleState())
            colour = b.getProperties().contains (StyleProperty::glowColour)
                         ? LF::colourProperty (b, StyleProperty::glowColour)
                         : Palette::accent;

        g.setColour (colour);
        g.setFont (uiFont (workspace ? 16.0f : 14.0f, juce::Font::bold));
        g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
    }

    void drawPresetName (juce::Graphics& g, const juce::TextButton& b)
    {
        const float w = (float) b.getWidth(), h = (float) b.getHeight();
        const float x0 = 14.0f, u = juce::jmax (w - 28.0f, 0.0f);
        const auto colour = textColour (b);
        const auto subtitle = LF::text (b, StyleProperty::subtitle);
        const auto suffix = LF::text (b, StyleProperty::accentSuffix);
        const auto name = b.getButtonText();

        if (subtitle.isNotEmpty())
        {
            // Name (18) and subtitle (14) form a 32 px block, centred by whole-number division so
            // the text stays on whole pixels: heights 44 and 45 both give top = 6.
            const float top = (float) ((b.getHeight() - 32) / 2);
            g.setColour (colour);
            g.setFont (semiBoldFont (14.0f));
            g.drawText (name, rect (x0, top, u, 18.0f), juce::Justification::centredLeft, true);
            g.setColour (has (b, StyleProperty::subtitleWarn) ? Palette::yellow : Palette::textSecondary);
            g.setFont (uiFont (11.5f, juce::Font::plain));
            g.drawText (subtitle, rect (x0, top + 18.0f, u, 14.0f), juce::Justification::centredLeft, true);
            return;
        }

        const auto font = semiBoldFont (15.0f);
        g.setFont (font);
        g.setColour (colour);

        if (suffix.isNotEmpty())
        {
            // The suffix follows right after the name and gets what the name leaves; a name that
            // fills u leaves it zero width.
            const float nameWidth = juce::jmin (u, std::ceil (textWidth (font, name)));
            g.drawText (name, rect (x0, 0.0f, nameWidth, h), juce::Justification::centredLeft, true);
            g.setColour (Palette::accent);
            g.drawText (suffix, rect (x0 + nameWidth, 0.0f, u - nameWidth, h), juce::Justification::centredLeft, true);
            return;
        }

        g.drawText (name, rect (x0, 0.0f, u, h), juce::Justification::centredLeft, true);
    }

    void drawPlainCaption (juce::Graphics& g, juce::LookAndFeel_V4& lf, juce::TextButton& b, bool hovered, bool pressed)
    {
        const auto text = b.getButtonText();
        if (! isUpperCaseCaption (text))
        {
            // The qualified call goes straight to the LookAndFeel_V2 version and skips any
            // override in lf, so an override that led here is not entered again.
            lf.juce::LookAndFeel_V2::drawButtonText (g, b, hovered, pressed);
            return;
        }

        const auto font = lf.getTextButtonFont (b, b.getHeight());
        auto colour = textColour (b);
        if (has (b, StyleProperty::practiceLoopText) && b.isEnabled() && (hovered || pressed))
            colour = colour.brighter (0.35f);
        if (! b.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);

        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, rect (3.0f + kerningOffset (font) / 2.0f, 0.0f, (float) b.getWidth() - 6.0f, (float) b.getHeight()),
                    juce::Justification::centred, true);
    }

}

//==============================================================================
bool isUpperCaseCaption (const juce::String& text)
{
    // Needs at least one capital from A to Z, so digits or symbols alone do not count: A/B 2
    // passes, 1/4 and Live do not.
    return text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ") && text == text.toUpperCase();
}

// Decides from the id alone, without a button at hand. recorderRecBtn and setlistExpand have
// styles of their own but share the icon drawing.
bool isIconButtonId (const juce::String& id)
{
    const auto style = LF::buttonStyleFor (id);
    return style == BS::iconButton || style == BS::recorderRecBtn || style == BS::setlistExpand;
}

juce::Font getButtonStyleFont (const juce::TextButton& b, int buttonHeight)
{
    if (has (b, StyleProperty::compactShortcut))
        return semiBoldFont (12.0f);
    if (has (b, StyleProperty::jamControl))
        return headingFont (14.0f, juce::Font::bold);
    if (isUpperCaseCaption (b.getButtonText()))
        return headingFont (juce::jmin (0.5f * (float) buttonHeight, 12.5f), juce::Font::bold);
    return uiFont (juce::jmin (0.55f * (float) buttonHeight, 14.0f), juce::Font::bold);
}

void drawLed (juce::Graphics& g, Point<float> centre, float d, juce::Colour colour, bool glow)
{
    if (glow)
    {
        // The gradient runs out at 1.2 d from the centre, which is the edge of the 2.4 d halo, so
        // no rim shows. For d = 10 the halo is 24 wide and the lamp on top of it 10.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.45f), centre,
                                                 colour.withAlpha (0.0f), centre.translated (1.2f * d, 0.0f), true));
        g.fillEllipse (Rectangle<float> (2.4f * d, 2.4f * d).withCentre (centre));
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), centre, colour, centre.translated (d / 2.0f, 0.0f), true));
        g.fillEllipse (Rectangle<float> (d, d).withCentre (centre));
        return;
    }

    g.setColour (colour.withAlpha (0.18f));
    g.fillEllipse (Rectangle<float> (d, d).withCentre (centre));
    g.setColour (colour.withAlpha (0.35f));
    g.drawEllipse (Rectangle<float> (d, d).withCentre (centre).reduced (0.5f), 1.0f);
}

// Places a 16 px high badge at the right end of area, centred vertically, and returns the width it
// used. Empty text paints nothing and returns 0.
float drawKeyHintBadge (juce::Graphics& g, Rectangle<float> area, const juce::String& keyText, bool enabled)
{
    if (keyText.isEmpty())
        return 0.0f;

    const auto font = uiFont (10.5f, juce::Font::bold);
    // Five px on each side of the text, and at least as wide as high: 4 px of text gives 16, 12 px
    // gives 22.
    const float width = juce::jmax (textWidth (font, keyText) + 10.0f, 16.0f);
    const float a = enabled ? 1.0f : 0.5f;
    const float top = area.getCentreY() - 8.0f;
    const float left = area.getRight() - width;

    g.setColour (Palette::outline.brighter (0.35f).withMultipliedAlpha (a));
    g.drawRoundedRectangle (left + 0.5f, top + 0.5f, width - 1.0f, 15.0f, 3.5f, 1.0f);
    g.setColour (Palette::textSecondary.withMultipliedAlpha (a));
    g.setFont (font);
    g.drawText (keyText, rect (left, top, width, 16.0f), juce::Justification::centred, false);
    return width;
}

void drawButtonStylePad (juce::Graphics& g, juce::Button& b, bool hovered, bool pressed)
{
    ButtonPadDrawing::draw (g, b, hovered, pressed);
}

void drawButtonStyleContent (juce::LookAndFeel_V4& lf, juce::Graphics& g, juce::TextButton& b, bool hovered, bool pressed)
{
    const bool idle = ! hovered && ! pressed;
    const auto style = LF::buttonStyleFor (b);
    const auto id = b.getComponentID();

    // These styles are settled before the alert and dropdown tests, so a dropdown flag on one of
    // them changes nothing here.
    switch (style)
    {
        case BS::floatingBarClose:  return drawFloatingBarClose (g, b);
        case BS::toggleSwitch:      return;
        case BS::moreMenu:
            return drawIconGlyph (g, 0xE712, mdl2, Rectangle<float> (16.0f, 16.0f).withCentre (b.getLocalBounds().toFloat().getCentre()),
                                  quietIconColour (b, idle, 0.8f));
        case BS::addScene:
        {
            const auto c = b.getLocalBounds().toFloat().getCentre();
            g.setColour (quietIconColour (b, idle, 0.85f));
            g.fillRoundedRectangle (Rectangle<float> (12.0f, 2.0f).withCentre (c), 1.0f);
            g.fillRoundedRectangle (Rectangle<float> (2.0f, 12.0f).withCentre (c), 1.0f);
            return;
        }
        case BS::jamDrums:          return drawJamDrums (g, lf, b);
        case BS::partName:          return drawPartName (g, b);
        case BS::freeLoopBtn:       return drawFreeLoop (g, b);
        case BS::practiceExplorer:  return drawPracticeExplorer (g, b, idle);
        case BS::practiceJournal:   return drawPracticeJournal (g, b, idle);
        default:                    break;
    }

    // Buttons placed straight in an alert window share one caption look, whatever the second
    // switch would have chosen for them.
    if (dynamic_cast<juce::AlertWindow*> (b.getParentComponent()) != nullptr)
        return drawAlertButtonText (g, b);

    if (has (b, StyleProperty::dropdown))
        return drawDropdown (g, lf, b);

    switch (style)
    {
        case BS::pluginPower:       return;
        case BS::practiceTool:
            if (id == "practiceMarker")
                return drawPracticeMarker (g, b, idle);
            g.setColour (practiceToolColour (b, idle));
            paintToolIcon (g, id == "practiceUp" ? 12 : (id == "practiceDown" ? 11 : 21), { 0.0f, 0.0f, 18.0f, 18.0f });
            return;
        case BS::linkBadge:         return drawLinkBadge (g, b, idle);
        case BS::practiceFit:       return drawPracticeFit (g, b, idle);
        case BS::controlIcon:       return drawControlIcon (g, b, idle);
        case BS::sceneLetter:       return drawSceneLetter (g, b);
        case BS::appModeLink:       return drawAppModeLink (g, b, idle);
        case BS::sidebarTab:        return drawSidebarTab (g, b, idle);
        case BS::rigTab:            return drawRigTab (g, b);
        case BS::rigPathDot:        return;
        case BS::modeToggle:        return drawModeToggle (g, b);
        case BS::riffPlayMode:      return drawRiffPlayMode (g, b);
        case BS::controlMuteLabel:
            g.setColour (offTextColour (b));
            g.setFont (headingFont (11.0f, juce::Font::bold));
            g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
            return;
        case BS::controlMuteLed:
            return drawLed (g, b.getLocalBounds().toFloat().getCentre(), hovered ? 10.0f : 9.0f, LF::ledColour (b), true);
        case BS::statusDeviceLink:
            g.setColour (b.findColour (b.isMouseOver() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
            g.setFont (uiFont (12.0f, juce::Font::bold));
            g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
            return;
        case BS::presetName:        return drawPresetName (g, b);
        default:                    break;
    }

    // iconButton, recorderRecBtn and setlistExpand have no case above, so they come through to
    // this test by id.
    if (isIconButtonId (id))
        return IconButtonDrawing::draw (g, b, hovered, pressed);

    drawPlainCaption (g, lf, b, hovered, pressed);
}

