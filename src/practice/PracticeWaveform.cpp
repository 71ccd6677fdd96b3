/*
 * Draws the selected song's track with its sections, loop and playhead, and turns mouse input into
 * seeks, loop edits, marker edits and zoom. Drawing and hit testing share one mapping between
 * seconds and pixels, set by viewStart, zoom and length(). openTrack() starts a track and
 * takeOpenedTrack() completes it, when the view can be clamped to its length. paint() reuses an
 * image of the envelope until size, view or length changes, and mouseDown() decides what
 * mouseDrag() and mouseUp() then act on. connect() must come before mouse input, whose handlers
 * use the sections directly.
 */
#include "practice/PracticeWaveform.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeTransport.h"
#include "sources/PracticePlayer.h"
#include "ui/ControlStyles.h"
#include "look/Palette.h"
#include "ui/StrumhallLookAndFeel.h"
#include "look/UiFonts.h"

#include <cmath>
#include <cstring>

namespace
{
    const juce::Colour loopColour { 0xffffd166 };
    const juce::Colour playheadColour { 0xffff5b63 };
    // Width in pixels of the A and B tags, shared by paint() and hitTestLoopHandle() so that the
    // drawn tag and the area that grabs it agree.
    constexpr int flagWidth = 23;
    constexpr double grabDistance = 8.0;   // pixels from a marker line or loop flag that still grab it
}

// Stacks a card above a text area and centres the pair in the height left after the margins. Full
// size in 400 x 200 gives a card at y 38, 72 high, then a gap of 16 and a text area at y 126, 36
// high.
LinkHintAreas linkHintLayout (juce::Rectangle<int> bounds, bool compact)
{
    const int m = compact ? 8 : 16, v = compact ? 12 : 32, g = compact ? 4 : 16, r = compact ? 14 : 36;
    const int c = compact ? 36 : 72, b = compact ? 18 : 52, t = compact ? 6 : 16;

    const int x = bounds.getX() + m;
    const int w = juce::jmax (0, bounds.getWidth() - 2 * m);
    const int h = juce::jmax (0, bounds.getHeight() - v);
    // The card is what shrinks first when height is short, as the gap and the text's height are
    // taken off before it. At a full-size height of 60 only 28 remain, so the card is 0 high and
    // the text area gets 12 below the gap.
    int cardH = juce::jmax (0, juce::jmin (h - g - r, c));
    const int blockH = juce::jmin (h, b + cardH);
    cardH = juce::jmin (cardH, blockH);
    const int y1 = bounds.getY() + t + (h - blockH) / 2;
    const int gap = juce::jmin (blockH - cardH, g);

    return { { x, y1, w, cardH }, { x, y1 + cardH + gap, w, blockH - cardH - gap } };
}

// Minutes are not split into hours, so 3725 seconds read "62:05". Negative, infinite and NaN times
// read as zero, and a number of decimals other than 1 or 2 gives whole seconds.
juce::String formatTime (double seconds, int decimals)
{
    const auto t = juce::jmax (0.0, std::isfinite (seconds) ? seconds : 0.0);
    const auto whole = std::floor (t);
    const auto total = (juce::int64) whole;
    auto text = juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2);

    if (decimals == 1 || decimals == 2)
    {
        const auto scale = decimals == 1 ? 10.0 : 100.0;
        // The fraction is cut, not rounded, so 125.678 with two decimals reads "2:05.67". The
        // upper limit keeps a product that rounds up to the full scale from producing an extra
        // digit.
        const auto part = juce::jmin ((int) scale - 1, (int) std::floor ((t - whole) * scale));
        text << "." << juce::String (part).paddedLeft ('0', decimals);
    }

    return text;
}

//==============================================================================
PracticeComponent::Waveform::Waveform (PracticeViewModel& m, PracticePlayer& p, const std::function<int()>& scene)
    : model (m), player (p), activeScene (scene),
      track ([this] { return transport != nullptr ? transport->now() : juce::Time::getMillisecondCounter(); })
{
    // More of the track has been read, but size, view and length may be unchanged, so paint()
    // would not notice by itself that its image is out of date.
    track.onGrown = [this] { invalidateCache(); };

    ControlStyles::describedButton (fitButton, "practiceFit",
                                    "Fit view: show the whole track. Mouse wheel zooms; Shift + wheel or the bottom view bar pans.",
                                    false);
    fitButton.setTitle ("Fit the whole track in the waveform");
    fitButton.setTriggeredOnMouseDown (true);
    fitButton.onClick = [this] { fitWholeTrack(); };

    setTitle ("Backing track waveform");
    setTooltip ("Drag A or B to trim the loop. Drag section labels or lines to move markers. Right-click a marker "
                "for scenes or deletion. Drag elsewhere to loop; double-click to add or rename a marker. Drop a "
                "YouTube or tab link here to save it as the lesson or tab link, or drop audio or a PDF.");

    viewScrollBar.setAutoHide (false);
    viewScrollBar.setWantsKeyboardFocus (false);
    viewScrollBar.setColour (juce::ScrollBar::thumbColourId, Palette::textSecondary.withAlpha (0.45f));
    viewScrollBar.setTooltip ("Move the zoomed view left or right without moving playback");
    viewScrollBar.setTitle ("Track view position");
    viewScrollBar.addListener (this);
    // Added without being shown; updateScrollBar() makes it visible once the view is zoomed in.
    addChildComponent (viewScrollBar);
    setWantsKeyboardFocus (true);
}

PracticeComponent::Waveform::~Waveform()
{
    viewScrollBar.removeListener (this);
}

// Until this call seeks and loop changes do nothing and no section counts as selected. The mouse
// handlers and the full-size section bands use the pointer without a test, so both parts have to
// be connected before those run.
void PracticeComponent::Waveform::connect (Sections& s, Transport& t)
{
    sections = &s;
    transport = &t;
}

//==============================================================================
void PracticeComponent::Waveform::clearTrack (double newZoom, double newViewStart)
{
    zoom = newZoom;
    viewStart = newViewStart;
    track.clear();
}

void PracticeComponent::Waveform::openTrack (const juce::File& file)
{
    track.open (file);
    invalidateCache();
}

void PracticeComponent::Waveform::takeOpenedTrack (const juce::String& loadedPath)
{
    // Only when the track has been taken over can the length be relied on, so this is where the
    // image is dropped and the stored start is clamped to the new track.
    if (track.takeOpened (loadedPath))
    {
        invalidateCache();
        updateScrollBar();
    }
}

double PracticeComponent::Waveform::trackLength() const
{
    return length();
}

void PracticeComponent::Waveform::fitWholeTrack()
{
    // At zoom 1 the visible length equals the track's length, so 0 is the one start that fits.
    // updateScrollBar() then hides both the bar and the Fit button.
    zoom = 1.0;
    viewStart = 0.0;
    updateScrollBar();
    repaint();
}

// Gives a point on the waveform's top edge, or nothing when the waveform is not showing or the
// time lies outside the zoomed view.
std::optional<juce::Point<int>> PracticeComponent::Waveform::screenPointAt (double seconds) const
{
    if (! isShowing())
        return std::nullopt;

    // The small lower limit keeps an empty track from causing a division by zero.
    const auto x = (seconds - viewStart) / juce::jmax (visibleLength(), 1.0e-9) * getWidth();

    if (x < 0.0 || x > (double) getWidth())
        return std::nullopt;

    return localPointToGlobal (juce::Point<int> (juce::roundToInt (x), 0));
}

PracticeSong* PracticeComponent::Waveform::song() const
{
    return model.getSelectedSong();
}

double PracticeComponent::Waveform::length() const
{
    // What the player plays, once it has the track: a file whose header
    // claims more than it holds is drawn, and clicked, over what it holds.
    const auto drawn = track.get().getTotalLength();
    const auto played = player.getDurationSeconds();
    // A drawn length of 0 is returned even when the player has a duration, which makes paint()
    // show the empty state. With 200 seconds drawn and 180 played, the result is 200 while loading
    // and 180 afterwards.
    return drawn > 0.0 && played > 0.0 && ! player.isLoading() ? played : drawn;
}

double PracticeComponent::Waveform::visibleLength() const
{
    // A 240 second track at zoom 4 shows 60 seconds. Zooming by hand keeps zoom at 1 or more, so
    // the result is then no longer than the track.
    return length() / zoom;
}

int PracticeComponent::Waveform::stripHeight() const
{
    return model.isCompact() ? 8 : 48;
}

// Positions beyond the edges are held at the edges, so a drag that leaves the component stops at
// the view's start or end. With 60 seconds visible from 30 and a width of 600, x 150 gives 45 and
// x 700 gives 90.
double PracticeComponent::Waveform::xToSeconds (float x) const
{
    const auto w = getWidth() < 2 ? 1.0 : (double) getWidth();
    return visibleLength() * juce::jlimit (0.0, 1.0, (double) x / w) + viewStart;
}

// The reverse of xToSeconds(), but without limits: a time outside the view gives a negative x or
// one past the width. Callers clip or skip such values themselves.
float PracticeComponent::Waveform::xOf (double seconds) const
{
    const auto visible = visibleLength();
    return visible > 0.0 ? (float) ((seconds - viewStart) / visible * getWidth()) : 0.0f;
}

// Changes the zoom while the anchor time stays at the same pixel. In a 240 second track at zoom 1,
// doubling around 60 seconds shows 120 seconds from 30, and the anchor is still a quarter of the
// way across.
void PracticeComponent::Waveform::zoomAround (double factor, double anchorSeconds)
{
    const auto total = length();

    if (total <= 0.0)
        return;

    // The anchor's share of the width has to be taken before zoom changes, because visibleLength()
    // depends on it.
    const auto f = juce::jlimit (0.0, 1.0, (anchorSeconds - viewStart) / visibleLength());
    zoom = juce::jlimit (1.0, 64.0, zoom * factor);
    viewStart = anchorSeconds - visibleLength() * f;
    // Near the track's ends the limits win over the anchor, so the view never runs past the audio
    // and the anchor may shift.
    viewStart = viewStart < 0.0 ? 0.0 : juce::jmin (viewStart, total - visibleLength());
    updateScrollBar();
    repaint();
}

// Brings the scroll bar, the Fit button and viewStart into line with zoom and length. It has to
// follow a change of either, and it also clamps a start that a shorter track or a smaller zoom has
// made too large.
void PracticeComponent::Waveform::updateScrollBar()
{
    const auto total = length();
    bool wanted = false;

    if (total <= 0.0)
    {
        fitButton.setVisible (false);
    }
    else
    {
        viewStart = juce::jlimit (0.0, juce::jmax (0.0, total - visibleLength()), viewStart);
        wanted = zoom > 1.0;
        fitButton.setVisible (zoom > 1.0 && ! model.isManagerVisible());
        viewScrollBar.setRangeLimits (0.0, juce::jmax (0.0, total), juce::dontSendNotification);
        // Both setters stay silent, otherwise scrollBarMoved() would be called back from here and
        // write viewStart again.
        viewScrollBar.setCurrentRange (viewStart, visibleLength(), juce::dontSendNotification);
        // One step of the bar moves the view by a fifth of what is visible, so it feels the same
        // at each zoom.
        viewScrollBar.setSingleStepSize (visibleLength() * 0.2);
    }

    if (viewScrollBar.isVisible() != wanted)
    {
        // The time readout sits 10 pixels higher while the bar is shown, so a change of visibility
        // needs a new paint.
        viewScrollBar.setVisible (wanted);
        repaint();
    }
}

juce::uint64 PracticeComponent::Waveform::shownState() const
{
    // Everything paint() reads, mixed into one number.
    juce::uint64 h = 1469598103934665603ull;
    // Each value is folded in and then multiplied, so the order counts as well as the values. A
    // value paint() starts to use has to be mixed in here too, or the timer's check will miss its
    // changes.
    auto mix = [&h] (juce::uint64 v) { h = (h ^ v) * 1099511628211ull; };
    // Doubles go in by their bit pattern, so even the smallest change of position counts and
    // nothing is lost to rounding.
    auto mixDouble = [&mix] (double d) { juce::uint64 bits; std::memcpy (&bits, &d, sizeof (bits)); mix (bits); };
    auto mixString = [&mix] (const juce::String& text) { mix ((juce::uint64) text.hashCode64()); };

    const auto* s = song();
    mix ((juce::uint64) (juce::pointer_sized_uint) s);
    // Each flag has a bit of its own: playing in the compact panel gives 1 + 8 = 9.
    mix ((juce::uint64) ((player.isPlaying() ? 1 : 0) | (player.isLoading() ? 2 : 0) | (track.isOpening() ? 4 : 0)
                         | (model.isCompact() ? 8 : 0) | (model.isDropHovering() ? 16 : 0) | (model.isManagerVisible() ? 32 : 0)
                         | (model.isExplorerVisible() ? 64 : 0) | (model.isJournalVisible() ? 128 : 0)
                         | (viewScrollBar.isVisible() ? 256 : 0)));
    mix ((juce::uint64) (juce::int64) selectedSection());
    mix ((juce::uint64) (juce::int64) currentActiveScene());
    mixDouble (player.getPositionSeconds());
    mixDouble (player.getDurationSeconds());
    mixDouble (length());
    mix ((juce::uint64) track.get().getNumSamplesFinished());
    mixDouble (viewStart);
    mixDouble (zoom);
    mixDouble (cursorSeconds);

    if (s != nullptr)
    {
        mixString (s->audio);
        mixDouble (s->loopA);
        mixDouble (s->loopB);
        mix (s->looping ? 1u : 0u);
        // The number of sections is mixed in before their contents, so adding or removing one
        // changes the input even if the rest matches.
        mix ((juce::uint64) s->sections.size());

        for (const auto& section : s->sections)
        {
            mixDouble (section.start);
            mix ((juce::uint64) (juce::int64) section.scene);
            mixString (section.name);
        }
    }

    return h;
}

void PracticeComponent::Waveform::repaintIfChanged()
{
    // paintedState is set only here. A direct repaint() elsewhere leaves it alone, so the next
    // check may repaint once more for the same change.
    if (const auto state = shownState(); state != paintedState)
    {
        paintedState = state;
        repaint();
    }
}

void PracticeComponent::Waveform::invalidateCache()
{
    // A null image forces paint() to render again. This is needed when the audio data changes, as
    // paint() itself compares only size, start, zoom and length.
    envelopeCache = juce::Image();
    repaint();
}

juce::String PracticeComponent::Waveform::getTooltip()
{
    const auto* s = song();

    if (s == nullptr)
        return {};

    return s->audio.isNotEmpty() ? juce::SettableTooltipClient::getTooltip()
                                 : juce::String ("Drop a backing track or PDF here, or drag a lesson or tab link here to save it.");
}

void PracticeComponent::Waveform::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // The bar has already moved itself, so only the view follows; calling updateScrollBar() here
    // is not needed.
    viewStart = juce::jlimit (0.0, juce::jmax (0.0, length() - visibleLength()), newRangeStart);
    repaint();
}

void PracticeComponent::Waveform::resized()
{
    // The bar takes the bottom 10 pixels, or the whole height if there is less. The envelope image
    // needs no reset here because paint() compares its size.
    const int h = juce::jmin (getHeight(), 10);
    viewScrollBar.setBounds (6, getHeight() - h, juce::jmax (0, getWidth() - 12), getHeight() > 0 ? h : 0);
    updateScrollBar();
}

void PracticeComponent::Waveform::seekTo (double seconds)
{
    if (transport != nullptr)
        transport->seekTo (seconds);
}

void PracticeComponent::Waveform::applyLoop()
{
    if (transport != nullptr)
        transport->applyLoopToPlayer();
}

int PracticeComponent::Waveform::selectedSection() const
{
    return sections != nullptr ? sections->getSelectedSection() : -1;
}

int PracticeComponent::Waveform::currentActiveScene() const
{
    return activeScene != nullptr ? activeScene() : -1;
}

//==============================================================================
juce::Colour PracticeComponent::Waveform::sectionColour (int scene) const
{
    if (scene == -2)
        return Palette::textSecondary.withAlpha (0.5f);

    if (scene < 0)
    {
        const int active = currentActiveScene();
        return sceneColour (active < 0 ? 0 : juce::jmin (active, 3));
    }

    return sceneColour (juce::jmin (scene, 3));
}

juce::String PracticeComponent::Waveform::timeReadout() const
{
    const auto total = player.getDurationSeconds();

    // While a load runs the placeholder is shown, so times of the previous track do not appear.
    if (total > 0.0 && ! player.isLoading())
        return formatTime (player.getPositionSeconds(), 0) + " / " + formatTime (total, 0);

    return "0:00 / --:--";
}

// Draws the waveform into an image with two pixels per component pixel in both directions, so
// columns are half a pixel wide and y values are doubled. At a full-size height of 200 the band is
// 114 high and centred on 113, and a peak of 1.0 reaches up to about 61.7 in component pixels.
void PracticeComponent::Waveform::renderEnvelope()
{
    const int w = getWidth(), h = getHeight();
    const bool compact = model.isCompact();
    const int o = compact ? 12 : 56;
    const int bandH = juce::jmax (0, juce::jmax (0, h - o) - (compact ? 24 : 30));
    const int centreY = o + bandH / 2;
    const auto amp = (double) bandH * 0.45;
    const int columns = 2 * w;

    envelopeCache = juce::Image (juce::Image::ARGB, juce::jmax (1, columns), juce::jmax (1, 2 * h), true);
    std::vector<float> top ((size_t) columns), bottom ((size_t) columns);
    const auto& thumbnail = track.get();
    const int channels = thumbnail.getNumChannels();

    for (int i = 0; i < columns; ++i)
    {
        const auto t0 = xToSeconds (0.5f * (float) i);
        const auto t1 = xToSeconds (0.5f * (float) i + 0.5f);
        // All channels are merged into one outline. Starting from 0 keeps the centre line inside
        // it, so silence or a track without channels gives a flat line.
        float low = 0.0f, high = 0.0f;

        for (int c = 0; c < channels; ++c)
        {
            float mn = 0.0f, mx = 0.0f;
            thumbnail.getApproximateMinMax (t0, t1, c, mn, mx);
            low = juce::jmin (low, mn);
            high = juce::jmax (high, mx);
        }

        top[(size_t) i] = (float) (2.0 * (centreY - high * amp));
        bottom[(size_t) i] = (float) (2.0 * (centreY - low * amp));
    }

    for (auto* values : { &top, &bottom })
    {
        // Smoothing reads from a copy, as otherwise each value would include its already smoothed
        // neighbour. Values 0, 4, 0 turn the middle one into 2; the first and last columns stay as
        // they are.
        const auto copy = *values;

        for (size_t i = 1; i + 1 < copy.size(); ++i)
            (*values)[i] = (2.0f * copy[i] + copy[i - 1] + copy[i + 1]) / 4.0f;
    }

    // With a width of 0 the vectors are empty and top[0] must not be read.
    if (columns > 0)
    {
        juce::Path outline;
        outline.startNewSubPath (0.0f, top[0]);

        for (int i = 0; i < columns; ++i)
            outline.lineTo ((float) i, top[(size_t) i]);

        // Going back along the bottom edge makes one closed shape that can be filled and stroked
        // in one go.
        for (int i = columns - 1; i >= 0; --i)
            outline.lineTo ((float) i, bottom[(size_t) i]);

        outline.closeSubPath();

        juce::Graphics g (envelopeCache);
        g.setColour (Palette::accent.withAlpha (0.88f));
        g.fillPath (outline);
        g.setColour (Palette::accent.brighter (0.08f).withAlpha (0.42f));
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The view this image was made for. paint() compares these exactly, including the length,
    // which can change when the player finishes loading and length() switches to its duration.
    cacheViewStart = viewStart;
    cacheZoom = zoom;
    cacheLength = length();
}

// Draws one section's share of the top strip, as a plain bar in the compact panel or else as a
// rounded band with the name above the scene label.
void PracticeComponent::Waveform::drawSectionBand (juce::Graphics& g, double start, double end, int scene,
                                                   const juce::String& name, bool highlighted)
{
    const auto w = (float) getWidth();
    const auto x0 = juce::jlimit (0.0f, w, xOf (start));
    const auto x1 = juce::jlimit (0.0f, w, xOf (end));

    // A band outside the view collapses to no width when clamped and is dropped here. The limit
    // also keeps the full-size band, drawn 2 pixels narrower, from getting a negative width.
    if (x1 - x0 < 2.0f)
        return;

    const auto colour = sectionColour (scene);

    if (model.isCompact())
    {
        g.setColour (colour.withMultipliedAlpha (highlighted ? 1.0f : 0.75f));
        g.fillRect (x0, 1.0f, x1 - x0, 6.0f);
        return;
    }

    const juce::Rectangle<float> band (x0 + 1.0f, 16.0f, x1 - x0 - 2.0f, 28.0f);
    // The colour's own alpha is multiplied, not replaced, so the half-transparent grey before the
    // first marker stays fainter than the real sections.
    g.setColour (colour.withMultipliedAlpha (highlighted ? 0.55f : 0.28f));
    g.fillRoundedRectangle (band, 3.0f);

    if (highlighted)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (band, 3.0f, 1.2f);
    }

    g.setColour (Palette::textPrimary);
    g.setFont (headingFont (9.5f, juce::Font::bold).withHeight (11.0f));
    // The name fills y 16 to 30, which is the area isOnSectionName() tests; move both together.
    const juce::Rectangle<float> nameArea (x0 + 4.0f, 16.0f, juce::jmax (0.0f, x1 - x0 - 8.0f), 14.0f);
    g.drawText (name, nameArea, juce::Justification::centredLeft, true);
    g.drawText (sections->bandSceneLabel (scene), nameArea.withY (30.0f),
                juce::Justification::centredLeft, true);
}

void PracticeComponent::Waveform::drawTimeBar (juce::Graphics& g, double seconds, int thickness, juce::Colour colour)
{
    const int x = juce::roundToInt (xOf (seconds));

    if (x < 0 || x > getWidth())
        return;

    const int strip = stripHeight();
    g.setColour (colour);
    // The bar is pushed inward at the edges so its full thickness stays visible. In a width of 600
    // a 4 pixel bar at x 600 starts at 596.
    g.fillRect (juce::jlimit (0, juce::jmax (0, getWidth() - thickness), x - thickness / 2), strip, thickness,
                juce::jmax (0, getHeight() - strip));
}

// Paints from back to front: loop tint, envelope, section lines, the strip with its bands,
// playhead, cursor, readout and loop flags. The order matters, because the strip hides what was
// drawn under it and the flags must stay on top.
void PracticeComponent::Waveform::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    juce::Path clip;
    clip.addRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.reduceClipRegion (clip);
    g.fillAll (Palette::panel);

    auto* s = song();

    if (s == nullptr || length() <= 0.0)
    {
        paintEmptyState (g);
        return;
    }

    const int strip = stripHeight();

    // A loop exists only when A lies before B; whether it is switched on changes just how strongly
    // it is drawn.
    if (s->loopA < s->loopB)
    {
        const auto xa = xOf (s->loopA), xb = xOf (s->loopB);
        g.setColour (loopColour.withAlpha (s->looping ? 0.18f : 0.07f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xa, 0.0f, xb, (float) h));
    }

    // The expensive render runs only when the image no longer fits the view. Playback alone moves
    // the playhead over the same image.
    if (envelopeCache.isNull() || envelopeCache.getWidth() != 2 * w || envelopeCache.getHeight() != 2 * h
        || cacheViewStart != viewStart || cacheZoom != zoom || cacheLength != length())
        renderEnvelope();

    // drawImage() uses the current opacity, so the faint loop tint set above would otherwise fade
    // the whole waveform.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (envelopeCache, getLocalBounds().toFloat());

    const auto& list = s->sections;

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto x = xOf (list[i].start);
        g.setColour (sectionColour (list[i].scene).withAlpha ((int) i == selectedSection() ? 1.0f : 0.8f));
        g.fillRect (x, 0.0f, 1.0f, (float) h);
    }

    // The loop tint and the section lines run the full height, so the strip is cleared before the
    // bands are drawn on it.
    g.setColour (Palette::panel);
    g.fillRect (0, 0, w, strip);

    const auto captionFont = headingFont (9.5f, juce::Font::bold);

    if (! model.isCompact())
    {
        g.setColour (Palette::outline);
        g.fillRect (0, 0, w, 1);
        g.setColour (Palette::textSecondary);
        g.setFont (captionFont);
        g.drawText ("SECTION  /  SCENE", 6, 2, 120, 12, juce::Justification::centredLeft, true);
    }

    if (list.empty())
    {
        // Without sections a single band spans the view and, with scene -1, takes the active
        // scene's colour.
        drawSectionBand (g, viewStart, viewStart + visibleLength(), -1, "No markers", false);
    }
    else
    {
        // A first marker at 0.02 seconds or less counts as the start of the track, so no sliver of
        // a band is drawn before it.
        if (list.front().start > 0.02)
            drawSectionBand (g, 0.0, list.front().start, -2, {}, false);

        // The last section has no successor and runs to the end of the track, using the longer of
        // the two lengths; the band is clipped to the view anyway.
        const auto end = juce::jmax (player.getDurationSeconds(), length());

        for (size_t i = 0; i < list.size(); ++i)
            drawSectionBand (g, list[i].start, i + 1 < list.size() ? list[i + 1].start : end, list[i].scene,
                             list[i].name, (int) i == selectedSection());
    }

    if (player.isPlaying())
        drawTimeBar (g, player.getPositionSeconds(), 4, playheadColour);

    // A negative cursor time means there is no cursor to draw.
    if (cursorSeconds >= 0.0)
        drawTimeBar (g, cursorSeconds, 2, juce::Colours::white);

    const auto readout = timeReadout();
    const juce::Font readoutFont (12.0f, juce::Font::bold);
    // At a height of 200 the readout starts at y 174, or at 164 when the scroll bar is shown below
    // it.
    const int pillY = h - 26 - (viewScrollBar.isVisible() ? 10 : 0);
    const int pillW = juce::jmin (juce::roundToInt (readoutFont.getStringWidthFloat (readout)) + 14, juce::jmax (0, w - 12));
    g.setColour (Palette::panel.withAlpha (0.88f));
    g.fillRoundedRectangle (juce::Rectangle<int> (6, pillY, pillW, 22).toFloat(), 4.0f);
    g.setColour (Palette::textPrimary);
    g.setFont (readoutFont);
    g.drawText (readout, 13, pillY, juce::jmax (0, pillW - 14), 22, juce::Justification::centredLeft, true);

    if (s->loopA < s->loopB)
    {
        const auto colour = loopColour.withAlpha (s->looping ? 1.0f : 0.35f);
        const int tagHeight = model.isCompact() ? 17 : 21;

        for (int flag = 0; flag < 2; ++flag)
        {
            const int x = juce::roundToInt (xOf (flag == 0 ? s->loopA : s->loopB));

            // A flag outside the zoomed view is left out altogether, not drawn at the edge, and
            // hitTestLoopHandle() skips it too.
            if (x < 0 || x > w)
                continue;

            const int xc = juce::jlimit (1, juce::jmax (1, w - 4), x);
            // A's tag sits right of its line and B's left, so both point into the loop. The
            // offsets and limits here are repeated in hitTestLoopHandle() and have to change
            // together.
            const int tagX = juce::jlimit (0, juce::jmax (0, w - flagWidth), flag == 0 ? xc + 5 : xc - 27);
            const juce::Rectangle<int> tag (tagX, strip + 5, flagWidth, tagHeight);

            g.setColour (colour);
            g.fillRect (xc, strip, 3, juce::jmax (0, h - strip));
            g.fillRoundedRectangle (tag.toFloat(), 3.0f);
            g.setColour (Palette::panel);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText (flag == 0 ? "A" : "B", tag, juce::Justification::centred, false);
        }
    }
}

// Chooses the text for a view without a waveform: hints about links and files for a song without
// audio, the loading state or file name for one with audio, and otherwise a general hint about
// dropping a track.
void PracticeComponent::Waveform::paintEmptyState (juce::Graphics& g)
{
    const auto* s = song();
    const bool compact = model.isCompact();

    if (s != nullptr && s->audio.isEmpty() && ! model.isManagerVisible() && ! model.isExplorerVisible() && ! model.isJournalVisible())
    {
        const auto area = linkHintLayout (getLocalBounds(), compact).text;
        g.setColour (model.isDropHovering() ? Palette::accent : Palette::textSecondary);
        g.setFont (uiFont (12.0f));

        // Two lines need at least 30 pixels; below that, and in the compact panel, one combined
        // line is used.
        if (compact || area.getHeight() < 30)
        {
            g.drawFittedText ("Drag a lesson or tab link here, or drop a backing track or PDF", area, juce::Justification::centred, 1);
            return;
        }

        // The two hints share the area equally, so a height of 36 gives each 18.
        const int half = juce::jmin (area.getHeight(), area.getHeight() / 2);
        g.drawFittedText ("Drag a YouTube lesson or tab link here from your browser to save it",
                          area.withHeight (half), juce::Justification::centred, 1);
        g.drawFittedText ("Drop a backing track or PDF here, or right-click to choose a file",
                          area.withTrimmedTop (half), juce::Justification::centred, 1);
        return;
    }

    const auto inner = getLocalBounds().reduced (16);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.0f));

    if (s != nullptr && s->audio.isNotEmpty())
    {
        // The waveform's source opens on a thread of its own after the player
        // has begun decoding: both count as loading.
        const bool loading = player.isLoading() || track.isOpening();
        g.drawFittedText (loading ? juce::String ("Loading backing track...") : juce::File (s->audio).getFileName(),
                          inner, juce::Justification::centred, 1);
        return;
    }

    // Reached with no song selected, or with a song without audio while one of the three panes is
    // open.
    if (compact || inner.getHeight() < 70)
    {
        g.drawFittedText ("Drop a backing track, or a YouTube or tab link", inner, juce::Justification::centred, 2);
        return;
    }

    // The three lines are 20, 20 and 18 pixels high, so a block of 58 is centred. The check for 70
    // above makes sure it fits.
    const int top = inner.getY() + (inner.getHeight() - 58) / 2;
    g.setColour (Palette::textPrimary.withAlpha (0.8f));
    g.setFont (uiFont (14.0f, juce::Font::bold));
    g.drawFittedText ("No backing track", inner.getX(), top, inner.getWidth(), 20, juce::Justification::centred, 1);
    g.setColour (Palette::textSecondary);
    g.setFont (uiFont (12.0f));
    g.drawFittedText ("Drop an audio file here, or drag a YouTube or tab link from your browser",
                      inner.getX(), top + 20, inner.getWidth(), 20, juce::Justification::centred, 2);
    g.drawFittedText ("WAV / AIFF / FLAC / MP3 / OGG / M4A", inner.getX(), top + 40, inner.getWidth(), 18,
                      juce::Justification::centred, 1);
}

//==============================================================================
int PracticeComponent::Waveform::hitTestLoopHandle (float x, float y) const
{
    const auto* s = song();

    if (s == nullptr || ! (s->loopA < s->loopB) || visibleLength() <= 0.0 || y < (float) stripHeight() || y >= (float) getHeight())
        return -1;

    const int w = getWidth();
    const int tagHeight = model.isCompact() ? 17 : 21;
    const float tagTop = (float) (stripHeight() + 5);
    int best = -1;
    float bestDistance = 0.0f;

    for (int flag = 0; flag < 2; ++flag)
    {
        const auto fx = xOf (flag == 0 ? s->loopA : s->loopB);

        if (fx < 0.0f || fx > (float) w)
            continue;

        const int xi = juce::jlimit (1, juce::jmax (1, w - 4), juce::roundToInt (fx));
        const int tagX = juce::jlimit (0, juce::jmax (0, w - flagWidth), flag == 0 ? xi + 5 : xi - 27);
        const auto distance = std::abs (x - (float) xi);
        const bool inTag = y >= tagTop && y < tagTop + (float) tagHeight && x >= (float) tagX && x < (float) (tagX + flagWidth);

        // Either the line or the tag will do. With A at x 100 its tag covers 105 to 128, so x 120
        // grabs it although the line is 20 pixels away.
        if (distance > (float) grabDistance && ! inTag)
            continue;

        // B wins only when strictly nearer.
        if (best < 0 || distance < bestDistance)
        {
            best = flag;
            bestDistance = distance;
        }
    }

    return best;
}

// In the strip the whole band of a section counts as a hit; below it only the area within 8 pixels
// of a section's line does. The bottom 28 pixels never hit a marker, which leaves room for the
// readout and the scroll bar.
int PracticeComponent::Waveform::hitTestMarker (float x, float y) const
{
    const auto* s = song();

    if (s == nullptr || visibleLength() <= 0.0 || y >= (float) (getHeight() - 28))
        return -1;

    const auto& list = s->sections;

    if (y < (float) stripHeight())
    {
        for (int i = (int) list.size() - 1; i >= 0; --i)
        {
            const auto left = xOf (list[(size_t) i].start);
            const auto right = i + 1 < (int) list.size() ? xOf (list[(size_t) i + 1].start) : (float) getWidth();

            if (x >= left && x < right)
                return i;
        }

        return -1;
    }

    // The search runs from the last section back and takes the first match. With lines at 100 and
    // 110, x 104 gives the later marker, so of two markers close together the right one is the one
    // picked up.
    for (int i = (int) list.size() - 1; i >= 0; --i)
        if (std::abs (x - xOf (list[(size_t) i].start)) <= (float) grabDistance)
            return i;

    return -1;
}

// Tells a click on the name, which renames, from one elsewhere on the band, which selects. With a
// band from 100 to 200 and a name 40 wide, x 104 to 144 counts. The compact panel shows no names,
// so it never matches there.
bool PracticeComponent::Waveform::isOnSectionName (float x, float y, int index) const
{
    const auto* s = song();

    if (model.isCompact() || s == nullptr || ! juce::isPositiveAndBelow (index, (int) s->sections.size())
        || y < 16.0f || y >= 30.0f || visibleLength() <= 0.0)
        return false;

    const auto& list = s->sections;
    const auto left = juce::jmax (0.0f, xOf (list[(size_t) index].start));
    const auto right = juce::jmin (index + 1 < (int) list.size() ? xOf (list[(size_t) index + 1].start) : (float) getWidth(),
                                   (float) getWidth());
    const auto nameWidth = juce::Font (11.0f).getStringWidthFloat (list[(size_t) index].name);
    return x >= left + 4.0f && x <= juce::jmin (left + 4.0f + nameWidth, right - 4.0f);
}

//==============================================================================
void PracticeComponent::Waveform::mouseDown (const juce::MouseEvent& e)
{
    auto* s = song();

    if (s == nullptr || player.isLoading())
        return;

    const auto x = e.position.x, y = e.position.y;
    dragAnchorSeconds = xToSeconds (x);
    dragHandle = dragMarker = pressedMarker = -1;
    dragMoved = stripTap = false;
    dragMarker = hitTestMarker (x, y);

    if (e.mods.isPopupMenu())
    {
        if (dragMarker >= 0)
            sections->showMarkerMenu (dragMarker, e.getScreenPosition());
        else
            sections->showWaveformMenu (dragAnchorSeconds, e.getScreenPosition());

        // The menu has taken over, so no marker may stay grabbed for a later drag.
        dragMarker = -1;
    }
    else if (model.isCompact() && y < 8.0f)
    {
        // A tap on the compact strip is handled completely on the press. The flag makes
        // mouseDrag() and mouseUp() ignore the rest of the gesture.
        stripTap = true;
        const auto hit = std::exchange (dragMarker, -1);

        if (hit < 0)
        {
            cursorSeconds = dragAnchorSeconds;
            seekTo (dragAnchorSeconds);
        }
        else
        {
            sections->selectSection (hit, true);

            // The song and the index are looked up again because the call before may have run code
            // that changes them.
            if (auto* current = song(); current != nullptr && juce::isPositiveAndBelow (hit, (int) current->sections.size()))
                cursorSeconds = current->sections[(size_t) hit].start;
        }
    }
    else
    {
        // Loop flags are tested after markers but win over them, so a flag on top of a section's
        // line can still be grabbed.
        dragHandle = hitTestLoopHandle (x, y);

        if (dragHandle >= 0)
        {
            dragMarker = -1;
            cursorSeconds = dragHandle == 0 ? s->loopA : s->loopB;
        }
        else if (dragMarker < 0)
        {
            cursorSeconds = dragAnchorSeconds;
            seekTo (dragAnchorSeconds);

            if (! model.isCompact() && y < (float) stripHeight())
            {
                // Finds the last section that starts at or before the pressed time: starts of 10,
                // 30 and 50 with a press at 35 give index 1. A press before the first one selects
                // nothing.
                int last = -1;

                for (int i = 0; i < (int) s->sections.size(); ++i)
                    if (s->sections[(size_t) i].start <= dragAnchorSeconds)
                        last = i;

                if (last >= 0)
                    sections->selectSection (last, true);
            }
        }
        else
        {
            // The section pressed and the marker dragged can differ. In a band from x 100 to 200 a
            // press at 180 is nearer to the next section's line, so a drag moves that one while
            // the pressed section is selected.
            pressedMarker = dragMarker;
            const auto& list = s->sections;

            if (y < (float) stripHeight() && dragMarker + 1 < (int) list.size() && visibleLength() > 0.0)
            {
                const auto toHit = std::abs (x - xOf (list[(size_t) dragMarker].start));
                const auto toNext = std::abs (x - xOf (list[(size_t) dragMarker + 1].start));

                if (toNext < toHit)
                    ++dragMarker;
            }

            // From here the anchor is the distance between press and marker, not a time. A marker
            // at 30 pressed at 31.5 gives 1.5, and dragging to 41.5 puts it at 40, so it does not
            // jump to the mouse.
            dragAnchorSeconds -= list[(size_t) dragMarker].start;
            sections->selectSection (pressedMarker, false);
        }
    }

    repaint();
}

void PracticeComponent::Waveform::mouseDrag (const juce::MouseEvent& e)
{
    auto* s = song();

    if (s == nullptr || player.isLoading() || stripTap || e.mods.isPopupMenu())
        return;

    // Moves under 5 pixels still count as a click. Once the drag has started, coming back near the
    // press does not undo it.
    if (! dragMoved && e.getDistanceFromDragStart() < 5)
        return;

    dragMoved = true;
    const auto t = xToSeconds (e.position.x);
    const auto trackLength = player.getDurationSeconds();

    if (dragHandle == 0)
    {
        // A stays at least 0.01 seconds before B, so the loop cannot turn inside out: with B at
        // 10, dragging to 12 gives 9.99. B is held the same way below, and also at the track's
        // end.
        s->loopA = t < 0.0 ? 0.0 : juce::jmin (t, juce::jmax (s->loopB - 0.01, 0.0));
        cursorSeconds = s->loopA;
        applyLoop();
    }
    else if (dragHandle == 1)
    {
        const auto lo = juce::jmin (s->loopA + 0.01, trackLength);
        s->loopB = t < lo ? lo : juce::jmin (t, trackLength);
        cursorSeconds = s->loopB;
        applyLoop();
    }
    else if (dragMarker >= 0 && dragMarker < (int) s->sections.size())
    {
        const auto& list = s->sections;
        // A marker keeps 0.05 seconds from its neighbours, so the order of the sections holds.
        // Between 20 and 30 it can move from 20.05 to 29.95; where the neighbours leave no such
        // room it stays put.
        const auto lo = dragMarker > 0 ? list[(size_t) dragMarker - 1].start + 0.05 : 0.0;
        const auto hi = dragMarker + 1 < (int) list.size() ? list[(size_t) dragMarker + 1].start - 0.05 : trackLength;
        const auto old = list[(size_t) dragMarker].start;
        const auto newStart = hi < lo ? old : juce::jlimit (lo, hi, t - dragAnchorSeconds);
        // The returned index replaces the old one, so the next mouse move goes on with the same
        // marker.
        dragMarker = sections->moveSection (dragMarker, newStart);

        if (pressedMarker >= 0)
            sections->selectSection (pressedMarker, false);

        repaint();
    }
    else
    {
        // The drag may go either way: from 40 back to 25 gives a loop from 25 to 40. The player
        // hears of it only on release, unlike a dragged flag, which applies the loop at each step.
        s->loopA = juce::jmin (dragAnchorSeconds, t);
        s->loopB = juce::jmax (dragAnchorSeconds, t);
        repaint();
    }
}

// Ends the gesture by what mouseDown() and mouseDrag() recorded: strip taps and flag drags are
// already done, a marker drag is finished off, a free drag becomes a running loop, and a click
// without movement selects or renames.
void PracticeComponent::Waveform::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    if (stripTap)
    {
        stripTap = false;
        return;
    }

    if (dragHandle >= 0)
    {
        dragHandle = -1;
        return;
    }

    auto* s = song();

    if (s == nullptr)
        return;

    if (dragMoved)
    {
        if (dragMarker >= 0)
        {
            if (pressedMarker >= 0)
                sections->selectSection (pressedMarker, false);

            // The controls are refreshed and the library marked once at the end, not for each step
            // of the drag.
            sections->refreshSectionControls();
            model.markChanged();
            dragMarker = pressedMarker = -1;
        }
        else
        {
            // The new loop is switched on and handed to the player before the seek, so playback
            // jumps to its start with the loop in force.
            s->looping = true;
            applyLoop();
            seekTo (s->loopA);
            cursorSeconds = s->loopA;
        }

        return;
    }

    if (dragMarker >= 0)
    {
        // The pressed section comes first, because dragMarker may be the next section when the
        // press was near its line.
        const auto index = pressedMarker >= 0 ? pressedMarker : dragMarker;
        dragMarker = pressedMarker = -1;

        if (isOnSectionName (e.position.x, e.position.y, index))
        {
            sections->selectSection (index, false);
            sections->renameSection (index);
        }
        else
        {
            sections->selectSection (index, true);

            if (auto* current = song(); current != nullptr && juce::isPositiveAndBelow (index, (int) current->sections.size()))
                cursorSeconds = current->sections[(size_t) index].start;
        }
    }
}

void PracticeComponent::Waveform::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Without a song this gives -1, so the rename below needs no test of its own.
    const auto marker = hitTestMarker (e.position.x, e.position.y);

    if (marker >= 0)
    {
        sections->renameSection (marker);
        return;
    }

    const auto* s = song();

    // A marker can be added only on a track the player has loaded. The ordinary press handling
    // runs for the clicks as well, so the player has already been sent to that time.
    if (s != nullptr && ! player.isLoading() && s->audio.isNotEmpty() && player.getDurationSeconds() > 0.0)
        sections->addSectionAt (xToSeconds (e.position.x));
}

void PracticeComponent::Waveform::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isShiftDown())
    {
        // Both wheel axes are added because some systems report a Shift wheel as horizontal. The
        // move is a share of the visible length, so panning is finer when zoomed in.
        viewStart -= (double) (wheel.deltaY + wheel.deltaX) * visibleLength();
        viewStart = juce::jlimit (0.0, juce::jmax (0.0, length() - visibleLength()), viewStart);
    }
    else
    {
        // A wheel delta of 0.25 doubles the zoom and -0.25 halves it, around the time under the
        // mouse. Equal turns back and forth cancel out unless a limit was reached.
        zoomAround (std::pow (2.0, 4.0 * wheel.deltaY), xToSeconds (e.position.x));
    }

    // Needed for panning, where nothing else has moved the bar to the new start.
    updateScrollBar();
    repaint();
}
