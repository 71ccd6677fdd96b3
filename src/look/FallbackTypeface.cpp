/*
 * Picks a face for each character, splits text into runs of one face and lets that face set its
 * run. The chosen index travels inside the glyph number, so getOutlineForGlyph can later find the
 * face without knowing the character. Fallback faces are loaded on first use, and the choice for a
 * character is remembered. The lock guards both the loading and the remembered choices.
 */
#include "look/FallbackTypeface.h"
#include <map>

namespace
{
    // Debian's fonts-noto-core and fonts-noto-cjk.
    juce::File findNotoFile (const juce::String& name)
    {
        for (auto* folder : { "/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto" })
        {
            const auto file = juce::File (folder).getChildFile (name);
            if (file.existsAsFile())
                return file;
        }

        return {};
    }

    juce::Typeface::Ptr loadFace (const juce::String& fileName)
    {
        const auto file = findNotoFile (fileName);
        juce::MemoryBlock data;

        // A missing, unreadable or empty file gives null, which covers treats as a face without
        // characters.
        if (file == juce::File() || ! file.loadFileAsData (data) || data.getSize() == 0)
            return {};

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    // Latin, Greek and Cyrillic below this are the body face's own.
    constexpr juce::juce_wchar firstUncertain = 0x0370;
}

juce::Typeface::Ptr FallbackTypeface::wrap (juce::Typeface::Ptr primary, const juce::Font& font)
{
    // A face that is already wrapped goes back as it is, so wrappers never nest.
    if (primary == nullptr || dynamic_cast<FallbackTypeface*> (primary.get()) != nullptr)
        return primary;

    // One wrapper for each face: every font drawn with it shares the faces
    // it falls back on and what it learnt of them.
    static juce::CriticalSection wrappersLock;
    // The key stays valid because the wrapper holds a reference to its primary. The font passed
    // with a face's first call settles whether its fallbacks are bold.
    static std::map<juce::Typeface*, juce::Typeface::Ptr> wrappers;
    const juce::ScopedLock sl (wrappersLock);
    auto& wrapper = wrappers[primary.get()];

    if (wrapper == nullptr)
        wrapper = new FallbackTypeface (primary, font);

    return wrapper;
}

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr p, const juce::Font& font)
    : juce::Typeface (p->getName(), p->getStyle()),
      primary (p),
      bold (font.isBold() || p->getStyle().containsIgnoreCase ("bold"))
{
    faces[0] = primary;
}

// Call with the lock held unless faceFor has already returned this index, since the first call for
// a fallback loads it. An index out of range gives the primary.
juce::Typeface* FallbackTypeface::face (int index)
{
    if (index <= 0 || index >= maxFaces)
        return primary.get();

    if (! looked[index])
    {
        // Set before loading, so a face that fails to load stays null and is not tried again.
        looked[index] = true;

        switch (index)
        {
            case 1:  faces[1] = loadFace ("NotoSansMath-Regular.ttf"); break;
            case 2:  faces[2] = loadFace (bold ? "NotoSansSymbols-Bold.ttf" : "NotoSansSymbols-Regular.ttf"); break;
            default: faces[3] = loadFace (bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc"); break;
        }

        // Every face draws a character it lacks as its own missing glyph.
        if (faces[index] != nullptr)
            faces[index]->getOutlineForGlyph (0xffff, missing[index]);
    }

    return faces[index].get();
}

bool FallbackTypeface::covers (int index, juce::juce_wchar c)
{
    auto* f = face (index);

    if (f == nullptr)
        return false;

    // The primary needs no loading, but its missing-glyph outline has to be recorded before the
    // comparison, or its empty box would pass for a real character.
    if (index == 0 && ! looked[0])
    {
        looked[0] = true;
        primary->getOutlineForGlyph (0xffff, missing[0]);
    }

    juce::Path outline;
    return f->getOutlineForGlyph ((int) c, outline) && outline != missing[index];
}

int FallbackTypeface::faceFor (juce::juce_wchar c)
{
    // These go to the primary without the lock or an outline test: "é" is 0x00e9, below the limit.
    if (c < firstUncertain || juce::CharacterFunctions::isWhitespace (c))
        return 0;

    const juce::ScopedLock sl (lock);

    if (auto known = coverage.find (c); known != coverage.end())
        return known->second;

    int found = 0;

    for (int index = 0; index < maxFaces; ++index)
    {
        if (covers (index, c))
        {
            found = index;
            break;
        }
    }

    // When no face has the character, 0 is stored too, so the primary draws its box and the search
    // is not repeated.
    coverage[c] = found;
    return found;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // There is one offset more than there are glyphs: the start, then the end of each glyph.
    xOffsets.add (0.0f);
    float x = 0.0f;
    auto t = text.getCharPointer();

    while (! t.isEmpty())
    {
        // One run of characters of the same face, drawn as that face sets it.
        const int index = faceFor (*t);
        auto start = t;

        // The first test repeats the answer just given for this character, so a run takes at least
        // one and the outer loop moves on.
        while (! t.isEmpty() && faceFor (*t) == index)
            ++t;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        auto* f = face (index);

        if (f == nullptr)
            f = primary.get();

        f->getGlyphPositions (juce::String (start, t), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Glyph 50 of face 1 becomes 50 + 16777216 = 16777266. The primary's numbers stay as
            // they are.
            glyphs.add (index == 0 ? runGlyphs[i] : (runGlyphs[i] | (index << faceShift)));
            // The run's own leading 0 is skipped and its offsets are shifted by the width so far:
            // a run starting at 0.6 with a glyph 1.0 wide adds 1.6.
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // Empty text still has the leading 0, so its width is 0.
    return offsets.getLast();
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const int index = glyphNumber >> faceShift;
    juce::Typeface* f = nullptr;

    {
        const juce::ScopedLock sl (lock);
        // Only the lookup needs the lock. A loaded face is never replaced, so the pointer stays
        // good while the outline is drawn.
        f = face (index);
    }

    // The mask takes the face index off again: 16777266 asks face 1 for glyph 50.
    return f != nullptr && f->getOutlineForGlyph (glyphNumber & ((1 << faceShift) - 1), path);
}
