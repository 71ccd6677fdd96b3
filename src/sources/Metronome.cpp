/*
 * Clicks are synthesised once per prepare, and render then finds the beats inside each block from
 * the Transport's position and mixes the sounds in at their sample offsets. The message thread
 * only sets atomics, and restarts are flags that render consumes, because the grid's new origin is
 * the position of the block that sees them. prepare must run before render, and setJamCountIn
 * before the render of the block it describes. Clicks, count-in click and drum voices ring on
 * across blocks until stopped or finished.
 */
#include "sources/Metronome.h"
#include "sources/LevelDb.h"
#include "audio/Transport.h"
#include "sources/DrumSynthesis.h"
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

void normalise (std::vector<float>& buffer, float target)
{
    normalisePeak (buffer.data(), (int) buffer.size(), target);
}
}

Metronome::Metronome()
{
    drumBank.initVoices();
}

// A restart still pending is dropped when the click is turned off. The published beat goes back to
// -1 only if no count-in is using it, and setCountInRunning makes the mirrored check, so whichever
// ends last clears the display.
void Metronome::setPlaying (bool on, bool restartGrid)
{
    playing.store (on);

    if (on && restartGrid)
        gridRestartRequest.store (true);

    if (! on)
    {
        gridRestartRequest.store (false);

        if (! countInRunning.load())
            currentBeat.store (-1);
    }
}

void Metronome::setCountInRunning (bool on)
{
    countInRunning.store (on);

    if (! on && ! playing.load())
        currentBeat.store (-1);
}

// Leaves the request pending until a render gets past its early returns, so a restart made while
// the metronome is idle takes effect in its first active block.
void Metronome::restart()
{
    restartRequest.store (true);
    currentBeat.store (-1);
}

void Metronome::setLevelDb (float dB)
{
    gain.store (LevelDb::toGain (dB));
}

// Silence reads as -100 dB here, below the -40 dB floor that setLevelDb applies. A gain of 0 comes
// from setting a value that is not a number.
float Metronome::getLevelDb() const
{
    const float g = gain.load();
    return g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
}

juce::String Metronome::soundName (int s)
{
    static const char* const names[] = { "Click", "Drums", "Wood", "Cowbell", "Rock Kit" };
    return s >= 0 && s < numSounds ? names[s] : names[0];
}

void Metronome::setJamCountIn (int offset, bool active, bool restarted)
{
    jamCountInOffset = offset;
    jamCountInActive = active;
    jamCountInRestarted = restarted;
}

void Metronome::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    setJamCountIn (0, false, false);
    anchor = 0.0;
    anchorValid = false;
    restartRequest.store (false);
    gridRestartRequest.store (false);
    restartOrigin = 0.0;
    restartOriginValid = false;
    countInClickPosition = -1;
    countInClickPlaying = false;

    // The rock kit at a new rate is made off the device start; silent till then.
    drumBank.startLoading (sampleRate);

    lastSound = -1;
    // 0.12 seconds, so 5760 samples at 48 kHz. The synth methods below read clickLength and
    // sampleRate and fill buffers already sized, so they must come after both.
    clickLength = juce::jmax (1, (int) std::nearbyint (0.12 * sampleRate));

    for (int s = 0; s < numSounds; ++s)
    {
        accentClicks[s].assign ((size_t) clickLength, 0.0f);
        normalClicks[s].assign ((size_t) clickLength, 0.0f);
    }

    synthClick (accentClicks[click], normalClicks[click]);
    synthDrums (accentClicks[drums], normalClicks[drums]);
    synthWood (accentClicks[wood], normalClicks[wood]);
    synthCowbell (accentClicks[cowbell], normalClicks[cowbell]);

    // A position kept from a higher rate could lie beyond the end of the new, shorter clicks.
    clickBuffer = nullptr;
    clickPosition = clickLength;
    clickGain = 1.0f;
    currentBeat.store (-1);
}

//==============================================================================
void Metronome::synthClick (std::vector<float>& accent, std::vector<float>& normal) const
{
    for (int i = 0; i < clickLength; ++i)
    {
        // t is the fraction of the click rather than a time in samples, so the decay lasts equally
        // long at any rate. Halfway through, this envelope is down to about 0.0008.
        const float t = (float) i / (float) clickLength;
        const double envelope = std::exp (-14.0 * t) * (1.0 - 0.2 * t);
        accent[(size_t) i] = (float) (std::sin (i * twoPi * 1850.0 / sampleRate) * envelope);
        normal[(size_t) i] = (float) (std::sin (i * twoPi * 1150.0 / sampleRate) * envelope);
    }

    normalise (accent, 0.95f);
    normalise (normal, 0.7f);
}

void Metronome::synthDrums (std::vector<float>& accent, std::vector<float>& normal) const
{
    // Snare-like accent: a falling tone and smoothed noise.
    {
        // The fixed seed gives the same noise sequence on every prepare.
        juce::Random random (334462);
        FallingTone falling { 205.0, 0.9992, 150.0, sampleRate };
        float smoothed = 0.0f;

        for (int i = 0; i < clickLength; ++i)
        {
            const float t = (float) i / (float) clickLength;
            const double tone = falling.next();
            const float w = 2.0f * random.nextFloat() - 1.0f;
            // Mixing 45 % of the new noise with 55 % of the previous value dulls it for the long
            // tail. The raw w is used below as well, with a much faster decay, for a bright
            // attack.
            smoothed = 0.45f * w + 0.55f * smoothed;

            accent[(size_t) i] = (float) (std::exp (-7.5 * t) * (1.0 - 0.45 * t) * smoothed * 0.85
                                          + std::exp (-22.0 * t) * w * 0.55
                                          + std::exp (-9.0 * t) * tone * 0.55);
        }
    }

    // Kick-like normal beat.
    {
        juce::Random random (11025);
        FallingTone falling { 130.0, 0.9988, 42.0, sampleRate };

        for (int i = 0; i < clickLength; ++i)
        {
            const float t = (float) i / (float) clickLength;
            const double tone = falling.next();
            const float w = 2.0f * random.nextFloat() - 1.0f;

            // The 1800 Hz tick and the noise are only the attack: at a tenth of the click they are
            // down to about 0.4 %, while the tone's envelope is still near 0.57.
            normal[(size_t) i] = (float) (std::sin (i * twoPi * 1800.0 / sampleRate) * std::exp (-55.0 * t) * 0.25
                                          + w * std::exp (-55.0 * t) * 0.35
                                          + std::exp (-5.2 * t) * (1.0 - 0.35 * t) * tone);
        }
    }

    normalise (accent, 0.95f);
    normalise (normal, 0.85f);
}

void Metronome::synthWood (std::vector<float>& accent, std::vector<float>& normal) const
{
    for (int i = 0; i < clickLength; ++i)
    {
        const float t = (float) i / (float) clickLength;
        const double envelope = std::exp (-28.0 * t);
        // Reads the loop's i, so every partial starts at phase zero and the click begins without a
        // jump.
        auto sine = [&] (double f) { return std::sin (i * twoPi * f / sampleRate); };

        accent[(size_t) i] = (float) ((0.7 * sine (980.0) + 0.35 * sine (1480.0)) * envelope);
        normal[(size_t) i] = (float) ((0.7 * sine (780.0) + 0.3 * sine (1220.0)) * envelope);
    }

    normalise (accent, 0.9f);
    normalise (normal, 0.65f);
}

void Metronome::synthCowbell (std::vector<float>& accent, std::vector<float>& normal) const
{
    for (int i = 0; i < clickLength; ++i)
    {
        const float t = (float) i / (float) clickLength;
        const double envelope = std::exp (-8.5 * t) * (1.0 - 0.15 * t);
        auto sine = [&] (double f) { return std::sin (i * twoPi * f / sampleRate); };

        accent[(size_t) i] = (float) ((0.55 * sine (587.0) + 0.4 * sine (845.0) + 0.2 * sine (1245.0)) * envelope
                                      + 0.2 * sine (1245.0) * std::exp (-40.0 * t));
        normal[(size_t) i] = (float) ((0.35 * sine (790.0) + 0.6 * sine (540.0)) * envelope);
    }

    normalise (accent, 0.9f);
    normalise (normal, 0.65f);
}

//==============================================================================
void Metronome::stopClicks()
{
    drumBank.clearVoices();
    clickBuffer = nullptr;
    clickPosition = clickLength;
}

// Keeps the anchor where the jam count-in began, moving it only when that count-in restarts or no
// anchor is set. Outside a jam count-in it survives while the metronome's own count-in runs and is
// dropped otherwise.
void Metronome::updateJamAnchor (double ppq, bool countIn)
{
    if (! jamCountInActive)
    {
        if (! countIn)
            anchorValid = false;
    }
    else if (jamCountInRestarted || ! anchorValid)
    {
        anchor = ppq;
        anchorValid = true;
    }
}

void Metronome::render (float* const* channels, int numChannels, int n, Transport* transport)
{
    if (channels == nullptr || numChannels < 1 || n < 1 || sampleRate <= 0.0 || clickLength < 1
        || transport == nullptr)
        return;

    const bool isOn = playing.load();
    const bool countingIn = countInRunning.load();
    const double ppq = transport->getPpqPosition();

    // Following the Jam with the click off, the grid still runs silently.
    if (! isOn && ! countingIn && ! followingJam.load())
    {
        updateJamAnchor (ppq, false);
        countInClickPlaying = false;
        stopClicks();
        currentBeat.store (-1);
        return;
    }

    // At 120 bpm and 48 kHz this is 1 / 24000, one quarter note every 24000 samples.
    const double q = transport->getBpm() / (sampleRate * 60.0);   // quarter notes per sample

    if (q <= 0.0)
        return;

    // A restart during a jam count-in must not move the grid that is already anchored, unless the
    // count-in itself restarted in this block. While counting in, the new position becomes the
    // anchor; otherwise it becomes restartOrigin, if the click is on.
    if (restartRequest.exchange (false))
    {
        if (! jamCountInActive || ! anchorValid || jamCountInRestarted)
        {
            anchor = ppq;
            anchorValid = countingIn;
        }

        countInClickPlaying = false;
        stopClicks();
        restartOrigin = ppq;
        restartOriginValid = isOn && ! countingIn;
    }

    updateJamAnchor (ppq, countingIn);

    // The request is tested second so that a count-in does not consume it; it waits for the first
    // block after the count-in.
    if (! countingIn && gridRestartRequest.exchange (false))
    {
        restartOrigin = ppq;
        restartOriginValid = true;
    }

    // A count-in's anchor takes precedence over a restart origin. With neither, beats are counted
    // from the Transport's position zero.
    double origin = 0.0;

    if (anchorValid && (jamCountInActive || countingIn))
        origin = anchor;
    else if (! countingIn && restartOriginValid)
        origin = restartOrigin;

    // Block start and end relative to the origin, half a sample early, so that
    // a beat on a block border falls into exactly one block.
    const double d = ppq - origin;
    const double s = d - q / 2.0;
    const double e = d + n * q - q / 2.0;

    const int numerator = juce::jmax (1, transport->getNumerator());
    const int denominator = transport->getDenominator();
    const double beatLength = 4.0 / denominator;

    const bool audible = isOn && ! muted.load();
    const bool swung = audible && denominator == 4 && swing.load();
    const int snd = juce::jlimit (0, numSounds - 1, sound.load());
    const float level = gain.load();
    const float panning = pan.load();

    // Cuts ringing clicks when the sound changes, so that one sound's tail does not run under the
    // next. The reset to -1 in prepare forces this once.
    if (snd != lastSound || ! audible)
    {
        stopClicks();
        lastSound = snd;

        if (! audible)
            countInClickPlaying = false;
    }

    if (snd == rockKit && drumBank.getCurrentKit() != 0)
        drumBank.setCurrentKit (0);

    // C++ remainders keep the sign, and k is negative before the origin: in four beats, k = -1
    // gives (-1 + 4) % 4 = 3, the bar's last beat.
    auto wrapBeat = [numerator] (long long k) { return (int) ((k % numerator + numerator) % numerator); };

    // The small nudge keeps a position that rounding left just below a beat from showing the beat
    // before.
    currentBeat.store (wrapBeat ((long long) std::floor (d / beatLength + 1.0e-9)));

    // The first beat not before the block's start: with quarter beats and s = 3.9, k is 4, which
    // is beat 0 of a 4/4 bar.
    auto k = (long long) std::ceil (s / beatLength);
    double nextBeat = (double) k * beatLength;
    double offBeat = e;     // never reached unless swung

    if (swung)
    {
        // Swung off-beats fall two thirds into each quarter. For s = 3.9 the first candidate,
        // 3.667, has passed, so the next is 4.667.
        offBeat = std::floor (s) + 0.6666666666666666;
        if (s > offBeat)
            offBeat += 1.0;
    }

    int written = 0;

    // Takes beats and off-beats in order of time. A position exactly at e is left for the next
    // block, whose start it is.
    while (e > juce::jmin (offBeat, nextBeat))
    {
        const bool isOffBeat = nextBeat > offBeat;
        const double position = isOffBeat ? offBeat : nextBeat;
        // Turns quarter notes into samples from the block's start: a beat 0.01 quarters ahead at
        // 120 bpm and 48 kHz lands on sample 240. The limit catches rounding at the block's edges.
        const int offset = juce::jlimit (0, n - 1, (int) std::floor ((position - d) / q + 0.5));
        int beatInBar = 0;

        if (isOffBeat)
        {
            offBeat += 1.0;
        }
        else
        {
            beatInBar = wrapBeat (k);
            currentBeat.store (beatInBar);
            ++k;
            nextBeat = (double) k * beatLength;
        }

        // Muted or silent beats have already advanced the grid and currentBeat above. Inside the
        // jam count-in the swung off-beats are left out.
        if (! audible || (isOffBeat && offset < jamCountInOffset))
            continue;

        // The old sound is mixed up to this beat before the new one replaces it. Triggering first
        // would start the new click too early in the block.
        mixClicks (channels, numChannels, written, offset - written, snd, level, panning);
        written = offset;

        if (! isOffBeat && offset < jamCountInOffset)
        {
            // Inside the jam looper's count-in: its own click, whatever the sound.
            countInClickPosition = 0;
            countInClickPlaying = true;
            stopClicks();
            continue;
        }

        // 6/8 is accented in two groups of three, on beats 0 and 3; other metres only on beat 0.
        const bool accent = ! isOffBeat && (beatInBar == 0 || (numerator == 6 && denominator == 8 && beatInBar == 3));
        const float gainFactor = isOffBeat ? 0.5f : 1.0f;

        if (snd == rockKit)
        {
            drumBank.trigger (accent ? DrumKitBank::snare : DrumKitBank::kick, 0, gainFactor, false);
        }
        else
        {
            clickBuffer = accent ? &accentClicks[snd] : &normalClicks[snd];
            clickGain = gainFactor;
            clickPosition = 0;
        }
    }

    // Mixes the rest of the block after the last beat, or the whole block when none fell in it, so
    // that tails carry on.
    if (audible)
        mixClicks (channels, numChannels, written, n - written, snd, level, panning);
}

// Each call moves the play positions on by the span it mixes, so spans must follow one another
// without overlap. The rock kit is always passed on, because its voices ring inside the drum bank
// and not in clickBuffer.
void Metronome::mixClicks (float* const* channels, int numChannels, int start, int length,
                           int snd, float level, float panning)
{
    if (length < 1 || (! countInClickPlaying && clickBuffer == nullptr && snd < rockKit))
        return;

    auto addInto = [&] (const float* source, int count, float sourceGain)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            if (float* out = channels[c])
            {
                const float g = sourceGain * DrumKitBank::channelGain (c, numChannels, panning);
                for (int i = 0; i < count; ++i)
                    out[start + i] += source[i] * g;
            }
        }
    };

    if (countInClickPlaying)
    {
        // Only what is left of the click is mixed, which keeps the read inside its buffer. With
        // 5760 samples and position 5600, a span of 512 mixes 160 and ends the click.
        const int m = juce::jmin (clickLength - countInClickPosition, length);
        addInto (accentClicks[drums].data() + countInClickPosition, m, level);
        countInClickPosition += m;
        countInClickPlaying = countInClickPosition < clickLength;
    }

    if (snd == rockKit)
    {
        drumBank.render (channels, numChannels, length, level, panning, start);
    }
    else if (clickBuffer != nullptr)
    {
        const int m = juce::jmin (clickLength - clickPosition, length);
        addInto (clickBuffer->data() + clickPosition, m, level * clickGain);
        clickPosition += m;

        if (clickPosition >= clickLength)
            clickBuffer = nullptr;
    }
}
