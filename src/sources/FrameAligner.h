#pragma once

#include <vector>

// Chooses where each frame of the backing track's time stretch starts in the
// input: of the starts within `range` samples of the nominal one, the one
// whose opening best matches how the previous frame would have gone on (the
// template), scored over both channels by the normalised cross-correlation
// dot / sqrt (energy). Ties go to the lowest start.
//
// The range spans a whole period of the lowest note kept (40 Hz), so that a
// bass line can always be continued in phase. Searching that sample by sample
// costs too much, so the search runs twice: over the whole range on audio
// summed over `decimation` samples, then sample by sample around the coarse
// winner.
//
// Used by TrackRenderer::stretch on its loader thread. The constructor
// allocates the scratch buffers; find() allocates nothing.
class FrameAligner
{
public:
    static constexpr double lowestNoteHz = 40.0;
    static constexpr int decimation = 8;    // VectorSums::sumsOfEight

    // Half the period of the lowest note at this sample rate (at least 256).
    static int rangeFor (double sampleRate);

    // The channels (right may equal left) stay owned by the caller and must
    // outlive the aligner. templateLength is the number of samples compared.
    FrameAligner (const float* left, const float* right, int numSamples, int templateLength, int range);

    // The best start in [max (0, nominal - range), min (nominal + range, lastStart)]
    // for a frame whose opening should continue the template that begins at
    // templateStart. The template and every candidate's templateLength samples
    // must lie inside the input.
    int find (int templateStart, int nominal, int lastStart) noexcept;

    // The same search, with the best match placed between samples: the peak
    // of a parabola through the scores of the best start and its two
    // neighbours, within half a sample of it. The sample by sample pass may
    // reach a coarse step past the range (within [0, lastStart]); the
    // fraction is 0 when the best start lies at either end of what it
    // searched.
    struct Match
    {
        int start;
        float fraction;
    };

    Match findBetweenSamples (int templateStart, int nominal, int lastStart) noexcept;

private:
    Match search (int templateStart, int nominal, int lastStart, bool beyondRange) noexcept;
    int coarseSearch (int templateStart, int low, int high) noexcept;
    Match fineSearch (int templateStart, int low, int high) noexcept;

    const float* channels[2];
    int numSamples, length, range, coarseLength;
    std::vector<float> coarseTemplate[2], coarseRegion[2];
    std::vector<double> fineScores;
};
