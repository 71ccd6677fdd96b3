#pragma once

#include "jam/JamLoopDisplay.h"
#include "jam/JamWaveformScale.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include "platform/Hook.h"

class RiffRecorder;
class Transport;

// The Jam view's loop display: each part's status strip (state pill,
// waveform, live take, playhead, hints, drop target), the bar grids of SYNC
// mode with their beat cells, the part frames, the count-in number, the
// transport separators and the status dot, drawn inside the rectangles the
// view's layout gives it (geometryChanged, completed by completeLayout).
//
// Painting reads the looper's getters and the caches refresh() fills; it
// never changes the looper. The view ticks it 30 times a second and after
// its own actions. Message thread.
class JamLoopSurface : public JamLoopDisplay
{
public:
    JamLoopSurface (const RiffRecorder& looper, const Transport& transport);

    // Rectangles of the view's layout, in this component's coordinates; an
    // empty one is not drawn.
    struct Layout
    {
        std::array<juce::Rectangle<int>, 2> row, strip, grid, card;
        // Where a part's header text may start (its scene box or name button).
        std::array<juce::Rectangle<int>, 2> headerLead;
        juce::Rectangle<int> waveformCard, statusLabel;
        std::array<juce::Rectangle<int>, 3> separators;
    };

    // What the view knows of the parts.
    struct Parts
    {
        std::array<juce::String, 2> names;          // empty: "Verse", "Chorus"
        std::array<int, 2> scene { -1, -1 };        // 0-3 for scenes A-D
        bool scenesShown = false, leadIn = true;
        std::array<juce::String, 2> recordKeys;     // the key of each part's REC action, or empty
        int dropHoverPart = -1;
    };

    void setLayout (const Layout& newLayout);
    void setParts (const Parts& newParts);
    const Parts& getParts() const noexcept                   { return parts; }
    const Layout& getLayout() const noexcept                 { return layout; }

    // Adds what the view's geometry leaves out (header leads, status label).
    Hook<void (Layout&)> completeLayout;
    // What the view knows of the parts now; read at every refresh.
    Hook<Parts()> readParts;

    // Reads the overviews and advances the waveform scale; repaints.
    void refresh (juce::uint32 now);

    // The view's calls.
    void geometryChanged (const JamPartGeometry& newGeometry) override;
    void refreshWaveforms() override                         { refresh (juce::Time::getMillisecondCounter()); }
    void tick (juce::uint32 nowMs) override                  { refresh (nowMs); }

    juce::String partDisplayName (int part) const;
    juce::Colour partColour (int part) const;

    void paint (juce::Graphics& g) override;

    //==============================================================================
    // The drawing steps, also for tests.

    // Bars of the overview (one per 9 px at most), from its middle line.
    static void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const float* peaks, int count,
                              juce::Colour top, float normaliser, juce::Colour bottom);
    // The grid of bars and beat cells with the playhead in bars.
    static void paintBarGrid (juce::Graphics& g, juce::Rectangle<int> area, int bars, int beatsPerBar, float playheadBars,
                              bool active, bool roundLeft, bool roundRight, juce::uint32 ms);
    // The number the count-in shows: 1 to beatsPerBar over the count-in bars.
    static int countInNumber (int beatsPerBar, int countInBars, int beatsRemaining);
    // The part's empty-strip hint, first line.
    juce::String hintLine (int part) const;
    // The drop target's text over the part.
    juce::String dropText (int part) const;
    // The fraction of the wave area the part's waveform takes.
    static float drawnFraction (float fillFraction);

    static constexpr int bins = 128;

private:
    void paintStrip (juce::Graphics& g, int part, juce::uint32 now);
    void paintFrames (juce::Graphics& g);
    void paintCountIn (juce::Graphics& g);
    void paintStatusDot (juce::Graphics& g, juce::uint32 ms);

    const RiffRecorder& looper;
    const Transport& transport;
    Layout layout;
    Parts parts;

    std::array<std::array<float, bins>, 2> waveform {}, live {};
    std::array<bool, 2> waveformPresent {}, livePresent {};
    JamWaveformScale scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JamLoopSurface)
};
