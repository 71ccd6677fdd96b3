// The Practice view's linked preset: the delayed load after a selection (only
// the last of a quick run loads, across the millisecond counter's wrap), a
// pending load dropped when the song or its link changed, and the missing
// flag with its status line.

#include "practice/PracticeLinkedPreset.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct Rig : private PracticeViewModel::Listener
    {
        Rig()
        {
            for (const auto* preset : { "Clean", "Crunch", "Gone" })
            {
                PracticeSong song;
                song.title = preset;
                song.preset = preset;
                model.getSongs().push_back (song);
            }

            model.addListener (this);
        }

        ~Rig() override   { model.removeListener (this); }

        void statusShown (const juce::String& text) override   { status = text; }

        testsupport::TempFolder folder;
        PracticeLibrary library { folder / "practice.xml" };
        PracticeViewModel model { library };
        juce::StringArray loaded;
        juce::String status = "untouched";
        PracticeLinkedPreset::LoadPreset loadPreset = [this] (const juce::String& name)
        {
            loaded.add (name);
            return name != "Gone";
        };
        PracticeLinkedPreset preset { model, loadPreset };
    };
}

TEST (PracticeLinkedPreset, OnlyTheLastSongOfAQuickRunLoadsItsPresetWhenItsTimeHasCome)
{
    // Times just before the counter wraps, and the due time just after it.
    for (const juce::uint32 start : { 1000u, 0xffffffe0u })
    {
        Rig rig;

        for (int i = 0; i < 2; ++i)
        {
            rig.model.setSelectedIndex (i);
            rig.preset.schedule (start + (juce::uint32) i * 10);
        }

        EXPECT_FALSE (rig.preset.applyIfDue (start + 20)) << start;
        EXPECT_FALSE (rig.preset.applyIfDue (start + 69)) << start;
        EXPECT_TRUE (rig.loaded.isEmpty());
        EXPECT_TRUE (rig.preset.applyIfDue (start + 70)) << start;
        EXPECT_EQ (rig.loaded, juce::StringArray ("Crunch"));
        EXPECT_FALSE (rig.preset.isMissing());
        EXPECT_EQ (rig.status, "");

        // Loaded once: a later tick has nothing pending.
        EXPECT_FALSE (rig.preset.applyIfDue (start + 200));
        EXPECT_EQ (rig.loaded.size(), 1);
    }
}

TEST (PracticeLinkedPreset, APendingLoadIsDroppedWhenTheSongOrItsLinkChangedOrItWasCancelled)
{
    const std::function<void (Rig&)> changes[] {
        [] (Rig& rig) { rig.model.setSelectedIndex (1); },
        [] (Rig& rig) { rig.model.getSelectedSong()->preset = "Crunch"; },
        [] (Rig& rig) { rig.preset.cancel(); },
    };

    for (const auto& change : changes)
    {
        Rig rig;
        rig.model.setSelectedIndex (0);
        rig.preset.schedule (1000);
        change (rig);

        EXPECT_FALSE (rig.preset.applyIfDue (2000));
        EXPECT_TRUE (rig.loaded.isEmpty());
        EXPECT_EQ (rig.status, "untouched");
    }
}

TEST (PracticeLinkedPreset, APresetTheRigLacksIsMissingUntilAnotherLoadsOrTheSongChanges)
{
    Rig rig;
    rig.model.setSelectedIndex (2);
    rig.preset.schedule (1000);
    ASSERT_TRUE (rig.preset.applyIfDue (1060));
    EXPECT_TRUE (rig.preset.isMissing());
    EXPECT_EQ (rig.status, PracticeLinkedPreset::missingText);

    // Linking another preset in the editor loads it at once.
    rig.model.getSelectedSong()->preset = "Clean";
    rig.preset.loadNow();
    EXPECT_FALSE (rig.preset.isMissing());
    EXPECT_EQ (rig.loaded, juce::StringArray ({ "Gone", "Clean" }));

    // No linked preset: nothing is asked for and nothing is missing.
    rig.model.getSelectedSong()->preset.clear();
    rig.preset.loadNow();
    EXPECT_FALSE (rig.preset.isMissing());
    EXPECT_EQ (rig.loaded.size(), 2);

    // Without the rig's hook a linked preset cannot load: it is missing.
    rig.model.getSelectedSong()->preset = "Clean";
    rig.loadPreset = nullptr;
    rig.preset.loadNow();
    EXPECT_TRUE (rig.preset.isMissing());

    rig.preset.forgetMissing();
    EXPECT_FALSE (rig.preset.isMissing());
}
