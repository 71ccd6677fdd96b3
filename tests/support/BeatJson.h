#pragma once

// Beat JSON texts for tests: a version 1 beat whose groove and fill tracks
// are given as velocity lists, every other field a valid constant.

#include <juce_core/juce_core.h>
#include <array>

namespace testsupport
{
    using BeatGrid = std::array<std::array<int, 16>, 9>;

    inline BeatGrid silentGrid()    { return {}; }

    inline juce::String beatJson (const BeatGrid& groove, const BeatGrid& fill, double swing = 0.0,
                                  int fillEvery = 4, const juce::String& title = {})
    {
        auto grid = [] (const BeatGrid& g)
        {
            juce::StringArray tracks;
            for (const auto& track : g)
            {
                juce::StringArray steps;
                for (int v : track)
                    steps.add (juce::String (v));
                tracks.add ("[" + steps.joinIntoString (",") + "]");
            }
            return "[" + tracks.joinIntoString (",") + "]";
        };

        return R"({"schemaVersion":1,"stepsPerBar":16,"id":"test","title":")" + title
             + R"(","genre":"","author":"","createdAt":"","modifiedAt":"","timeSignature":[4,4],"bpm":120,"swing":)"
             + juce::String (swing) + R"(,"fillEvery":)" + juce::String (fillEvery)
             + R"(,"patterns":{"groove":)" + grid (groove) + R"(,"fill":)" + grid (fill) + "}}";
    }
}
