// The names the recorder panel gives take files: suffixes of earlier saves
// never pile up, and each kind of WAV is offered under its own name.

#include "sources/AudioRecorder.h"
#include "tools/RecorderTakeNames.h"
#include <gtest/gtest.h>

TEST (RecorderTakeNames, BaseNamesLoseTheSuffixesOfEarlierSaves)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Take 3", "Take 3" },
        { "Take 3 - Mix", "Take 3" },
        { "Take 3 - Mix - Mix", "Take 3" },
        { "Take 3 - Practice Mix", "Take 3" },
        { "Take 3 - Dub 2", "Take 3" },
        { "Take 3 - DUB 12 - Mix", "Take 3" },
        { "Take 3 - Dub ", "Take 3 - Dub " },        // no digits: kept
        { "Take 3 - Dub 2a", "Take 3 - Dub 2a" },
        { "riff_practice_mix", "riff" },
        { "riff_dub3_mix", "riff" },
        { "riff_Dub", "riff_Dub" },                  // nothing after "_dub"
        { "Take 3 - mix", "Take 3 - mix" },          // the endings compare with case
    };

    for (auto [name, base] : cases)
        EXPECT_EQ (RecorderTakeNames::takeBaseName (name), base) << name;
}

TEST (RecorderTakeNames, EachKindIsOfferedUnderItsOwnName)
{
    using R = RecorderTakeNames;
    EXPECT_EQ (R::offeredFileName ("", AudioRecorder::takeWithLayer, false, 0), "Take.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1", AudioRecorder::takeWithLayer, false, 0), "Blue - Take 1.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1 - Mix", AudioRecorder::takeWithLayer, true, 1), "Blue - Take 1 - Mix.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1", AudioRecorder::takeWithLayer, false, 2), "Blue - Take 1 - Mix.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1 - Mix", AudioRecorder::takeWithBackingTrack, false, 1),
               "Blue - Take 1 - Practice Mix.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1 - dub 4", AudioRecorder::dubLayerOnly, true, 0), "Blue - Take 1 - Dub 1.wav");
    EXPECT_EQ (R::offeredFileName ("Blue - Take 1", AudioRecorder::dubLayerOnly, true, 3), "Blue - Take 1 - Dub 3.wav");
}
