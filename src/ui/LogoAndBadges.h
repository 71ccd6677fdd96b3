#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing shared by the look-and-feel and the views: the header logo and the
// logo mark (both cut from the embedded logo artwork and drawn from per-size
// caches of pre-scaled images), the song catalog's rank badge, the favourite
// star, the round play badge, the mode icons, and the icon-font glyph painter.
//
// Message thread only. The caches live until the process ends; an artwork that
// cannot be decoded caches nothing, so the next call tries again and draws
// nothing meanwhile (the failure is logged once).

// Decodes the artwork on a thread of its own, for the window being built;
// the first use of it waits for it (and decodes it again should that fail).
void decodeLogoAhead();

// The header logo image; invalid when the artwork cannot be decoded.
juce::Image getLogoImage();

// The logo fitted and centred in the rectangle. The main window's header uses
// cache slot 1, the about page slot 0.
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, int cacheSlot);

// The logo mark alone, fitted and centred.
void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area);

// A song's rank in the catalog: green-blue for the first, yellow at 101, red
// from 200 on; the number itself is written unclamped.
void drawRankBadge (juce::Graphics& g, juce::Rectangle<float> area, int rank);

// Five-pointed star: filled in the accent when on, outlined grey when off.
void drawFavouriteStar (juce::Graphics& g, juce::Rectangle<float> area, bool on);

// A filled circle in the colour with a white play triangle.
void drawPlayBadge (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

// The icon of a mode: "play", "keys", "jam"; any other name is PRACTICE.
void drawModeIcon (juce::Graphics& g, const juce::String& mode, juce::Rectangle<float> area, juce::Colour colour);

// One glyph of an icon font, filled in the colour and fitted into the area.
// Where the typeface is not installed our own outline of the glyph stands in;
// a glyph neither has draws nothing. Outlines are looked up once each.
void drawIconGlyph (juce::Graphics& g, juce::juce_wchar codePoint, const juce::String& fontName,
                    juce::Rectangle<float> area, juce::Colour colour);

// What the caches hold, for tests: scaled logo images in a slot (0, 1; 2 is
// the logo mark), and how many glyph outlines were looked up so far.
int getNumCachedLogoImages (int cacheSlot);
int getNumGlyphLookups();
