#pragma once

#include <juce_graphics/juce_graphics.h>
#include <unordered_map>

// A typeface that draws with its primary face and takes every character that
// face lacks from the first of Debian's Noto faces that has it: arrows and
// symbols from Noto Sans Math and Noto Sans Symbols, Chinese, Japanese and
// Korean from Noto Sans CJK (loaded on first need). JUCE draws a character
// missing from a FreeType face as that face's empty box; the player's names
// and the "→" of the captions need the fallback.
//
// A face lacks a character when its outline for it is the face's own
// missing-glyph outline. Glyph numbers of a fallback face carry its index
// above bit 24. Any thread (JUCE's typeface calls); the coverage cache is
// locked.
class FallbackTypeface : public juce::Typeface
{
public:
    // The primary's wrapper (one for each face, kept for the program's
    // life); a bold face or font takes the bold fallbacks.
    static juce::Typeface::Ptr wrap (juce::Typeface::Ptr primary, const juce::Font& font);

    float getAscent() const override                         { return primary->getAscent(); }
    float getDescent() const override                        { return primary->getDescent(); }
    float getHeightToPointsFactor() const override           { return primary->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

    // The face (0 the primary) that draws the character.
    int faceFor (juce::juce_wchar c);

private:
    FallbackTypeface (juce::Typeface::Ptr primary, const juce::Font& font);

    static constexpr int faceShift = 24;
    static constexpr int maxFaces = 4;

    juce::Typeface* face (int index);
    bool covers (int index, juce::juce_wchar c);

    juce::Typeface::Ptr primary;
    bool bold;
    juce::Typeface::Ptr faces[maxFaces];
    juce::Path missing[maxFaces];
    bool looked[maxFaces] {};
    std::unordered_map<juce::juce_wchar, int> coverage;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};
