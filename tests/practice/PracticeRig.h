#pragma once

// A Practice view on a backing-track player of its own, with its library and
// journal in a temporary folder. The player runs without a device: the test
// renders its blocks, standing in for the audio thread.

#include "PracticeViewInspector.h"
#include "sources/PracticePlayer.h"
#include "sources/SourcesTestAudio.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace practicetest
{
    constexpr double rate = 48000.0;

    // The alert window that is modal now, or null.
    inline juce::AlertWindow* modalAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;

        return nullptr;
    }

    // A stereo sine of that length at the test rate.
    inline juce::File writeTrack (const juce::File& file, double seconds, double hz = 220.0)
    {
        EXPECT_TRUE (sourcestest::writeWav (file, sourcestest::sine (2, (int) (seconds * rate), hz, rate, 0.4f), rate));
        return file;
    }

    struct PracticeRig
    {
        PracticeRig()
        {
            player.prepare (rate, 512, 2);
            block.setSize (2, 512);
        }

        ~PracticeRig()
        {
            view.reset();
        }

        PracticeComponent& make()
        {
            view = std::make_unique<PracticeComponent> (player, folder / "practice.xml", folder / "journal.xml");
            inspector = std::make_unique<PracticeViewInspector> (*view);
            return *view;
        }

        // A song with that title (and track) appended to the library; its index.
        int addSong (const juce::String& title, const juce::File& track = {})
        {
            PracticeSong song;
            song.title = title;

            if (track != juce::File())
                song.audio = track.getFullPathName();

            view->getLibrary().songs.push_back (song);
            return (int) view->getLibrary().songs.size() - 1;
        }

        // Selects the song and waits until the player holds its track.
        bool selectAndLoad (int index)
        {
            view->selectSong (index);
            return waitLoaded();
        }

        bool waitLoaded()
        {
            return testsupport::pumpUntil ([this]
            {
                inspector->tick();
                return ! player.isLoading() && player.getDurationSeconds() > 0.0;
            }, 30000);
        }

        // Runs the player for that many seconds of device time, in blocks.
        void render (double seconds)
        {
            for (int done = 0; done < (int) (seconds * rate); done += block.getNumSamples())
            {
                block.clear();
                player.render (block.getArrayOfWritePointers(), 2, block.getNumSamples(), nullptr);
            }
        }

        PracticeViewInspector& in()   { return *inspector; }

        testsupport::TempFolder folder;
        PracticePlayer player;
        juce::AudioBuffer<float> block;
        std::unique_ptr<PracticeComponent> view;
        std::unique_ptr<PracticeViewInspector> inspector;
    };
}
