#pragma once

#include "practice/PracticeComponent.h"
#include "practice/PracticeTrackThumbnail.h"

#include <optional>

// The rectangle of the lesson and tab cards and the rectangle of the hint text
// under them, in an empty waveform of these bounds.
struct LinkHintAreas
{
    juce::Rectangle<int> cards, text;
};

LinkHintAreas linkHintLayout (juce::Rectangle<int> bounds, bool compact);

// "3:07", "12:00"; with 1 or 2 decimals the tenths or hundredths follow.
juce::String formatTime (double seconds, int decimals);

//==============================================================================
// The backing-track display of the Practice view: the selected song's track
// as an envelope in a view that zooms (1x to 64x) and scrolls, with the
// song's sections as bands and lines, the A/B loop as a shaded range with two
// flags, the playhead, the white click cursor and the time readout; without a
// track it shows drop hints.
//
// Mouse gestures become the transport's and the sections' operations: a
// click seeks and moves the cursor, a drag draws a loop, the A and B flags
// and the section markers are dragged, section labels play or rename their
// section, a double-click adds or renames a marker, a right-click opens the
// marker or track menu, and the wheel zooms (Shift: scrolls).
//
// It owns the track's envelope (a PracticeTrackThumbnail) and the "Fit"
// button the view places over its corner. The envelope is rendered once into
// an image at twice the size, again only when the view, the size or the
// length changes or the envelope grows. Message thread only.
class PracticeComponent::Waveform : public juce::Component,
                                    public juce::SettableTooltipClient,
                                    private juce::ScrollBar::Listener
{
public:
    // activeScene is the view's hook, read at each use; it may be unset.
    Waveform (PracticeViewModel& model, PracticePlayer& player, const std::function<int()>& activeScene);
    ~Waveform() override;

    // The parts its gestures drive; before the first track.
    void connect (Sections& sections, Transport& transport);

    // The horizontal scroll bar of the zoomed view.
    class ViewScrollBar : public juce::ScrollBar, public juce::SettableTooltipClient
    {
    public:
        ViewScrollBar() : juce::ScrollBar (false) {}
    };

    //==============================================================================
    //==============================================================================
    // The track: the view drops the old one (with the zoom and start the new
    // one opens at) and opens the new one's reader; the thumbnail takes the
    // reader once it is open and still the loaded track.
    void clearTrack (double newZoom, double newViewStart);
    void openTrack (const juce::File& file);
    void takeOpenedTrack (const juce::String& loadedPath);
    // The thumbnail's length in seconds; 0 without one.
    double trackLength() const;
    const juce::AudioThumbnail& getThumbnail() const noexcept   { return track.get(); }

    double getZoom() const noexcept           { return zoom; }
    double getViewStart() const noexcept      { return viewStart; }
    // The white cursor's time, else the given one.
    double cursorOr (double fallback) const noexcept   { return cursorSeconds >= 0.0 ? cursorSeconds : fallback; }
    // Shows the whole track.
    void fitWholeTrack();
    juce::TextButton& getFitButton() noexcept   { return fitButton; }
    // The point at the top of the track at that time on the screen; none
    // when the waveform is hidden or the time is out of view.
    std::optional<juce::Point<int>> screenPointAt (double seconds) const;

    //==============================================================================
    double visibleLength() const;
    double xToSeconds (float x) const;
    float xOf (double seconds) const;
    void zoomAround (double factor, double anchorSeconds);
    void updateScrollBar();
    void invalidateCache();
    // Paints again when anything it shows has changed since the last call.
    void repaintIfChanged();

    // -1, 0 (A) or 1 (B).
    int hitTestLoopHandle (float x, float y) const;
    int hitTestMarker (float x, float y) const;
    bool isOnSectionName (float x, float y, int section) const;

    int stripHeight() const;

    juce::String getTooltip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    ViewScrollBar& getScrollBar() noexcept   { return viewScrollBar; }
    // The text of the time readout.
    juce::String timeReadout() const;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    double length() const;
    juce::uint64 shownState() const;
    void seekTo (double seconds);
    void applyLoop();
    int selectedSection() const;
    int currentActiveScene() const;
    void renderEnvelope();
    void paintEmptyState (juce::Graphics&);
    void drawSectionBand (juce::Graphics&, double start, double end, int scene, const juce::String& name, bool highlighted);
    void drawTimeBar (juce::Graphics&, double seconds, int thickness, juce::Colour);
    juce::Colour sectionColour (int scene) const;
    PracticeSong* song() const;

    PracticeViewModel& model;
    PracticePlayer& player;
    const std::function<int()>& activeScene;
    Sections* sections = nullptr;
    Transport* transport = nullptr;

    PracticeTrackThumbnail track;
    juce::TextButton fitButton { "Fit" };
    ViewScrollBar viewScrollBar;

    double viewStart = 0.0;
    double zoom = 1.0;
    double cursorSeconds = -1.0;
    juce::uint64 paintedState = 0;
    double dragAnchorSeconds = 0.0;
    juce::Image envelopeCache;
    double cacheViewStart = -1.0, cacheZoom = -1.0, cacheLength = -1.0;
    bool dragMoved = false;
    bool stripTap = false;
    int dragHandle = -1;
    int dragMarker = -1;
    int pressedMarker = -1;

    friend class PracticeViewInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveform)
};
