/*
 * Builds the interface's fonts from two typeface names and one scale factor, and supplies embedded
 * font data when the body typeface is not installed. The font functions only name a typeface; the
 * data comes in when a font of that name is handed to findUiTypeface. Headings fall back to the
 * body typeface where theirs is missing, so they reach the embedded cuts by the same path.
 */
#include "look/UiFonts.h"
#include "look/SystemFontNames.h"
#include "TonmarrFonts.h"

namespace
{
    constexpr float fontScale = 1.15f;

    const juce::String bodyName ("Segoe UI");
    const juce::String headingName ("Bahnschrift");

    juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
    {
        int size = 0;
        if (auto* data = TonmarrFonts::getNamedResource (resourceName, size))
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        return {};
    }

    juce::Typeface::Ptr bodyTypeface (bool bold, bool semiBold)
    {
        static const auto regular = embeddedTypeface ("UiFontRegular_ttf");
        static const auto boldFace = embeddedTypeface ("UiFontBold_ttf");
        static const auto semi = embeddedTypeface ("UiFontSemiBold_ttf");
        // semiBold is tested first because the style "Semibold" contains both "semi" and "bold",
        // so findUiTypeface passes true for both.
        return semiBold ? semi : (bold ? boldFace : regular);
    }
}

const juce::String& uiTypefaceName()
{
    return bodyName;
}

juce::Font uiFont (float size, int styleFlags)
{
    return juce::Font (bodyName, size * fontScale, styleFlags);
}

juce::Font headingFont (float size, int styleFlags)
{
    static const bool installed = SystemFontNames::contains (headingName);
    if (! installed)
        return uiFont (size, styleFlags);

    return juce::Font (headingName, size * fontScale, styleFlags).withExtraKerningFactor (0.06f);
}

juce::Font semiBoldFont (float size)
{
    static const bool installed = SystemFontNames::contains (headingName);
    if (installed)
        return juce::Font (headingName, "SemiBold", size * fontScale);

    return juce::Font (bodyName, "Semibold", size * fontScale);
}

juce::Typeface::Ptr findUiTypeface (const juce::Font& font)
{
    // Every typeface JUCE makes comes through here: the system's list first.
    static const bool bodyInstalled = SystemFontNames::contains (bodyName);

    auto name = font.getTypefaceName();
    // JUCE's placeholder name for the default sans-serif font counts as the body typeface.
    if (name == juce::Font::getDefaultSansSerifFontName())
        name = bodyName;

    if (name != bodyName || bodyInstalled)
        return {};

    const auto style = font.getTypefaceStyle().toLowerCase();
    return bodyTypeface (font.isBold() || style.contains ("bold"), style.contains ("semi"));
}
