// The built-in beat catalog: the parsing rules, the style ids and their
// names, categories and descriptions, the written rows, and the beat menu.

#include "sources/BeatCatalog.h"
#include "sources/BeatMenu.h"
#include "sources/DrumKitBank.h"
#include <gtest/gtest.h>
#include <set>

using namespace BeatCatalog;

// The four rows passed to parseBar are kick, snare, tom and cymbal, 16 characters each, and the
// step number is the position in the text. Several letters stand in rows where they have no
// special meaning, which pins how the parser reads characters it doesn't list.
TEST (BeatCatalog, ParsingFollowsTheCharacterRules)
{
    const auto bar = parseBar ("x.gXFHO.........", "......ab........", "HhFf.X..........", ".xgXcoOFH.......");

    // A dot is 0, g is 1, x is 2 and a capital is 3 whichever letter it is: F, H and O in the kick
    // row at steps 4 to 6 count the same as X.
    const int kicks[] = { 2, 0, 1, 3, 3, 3, 3, 0 };
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ (bar[(size_t) s].kick, kicks[s]) << s;

    // The snare row holds a and b here. A lowercase letter without a meaning of its own reads as a
    // normal hit of level 2, so a mistyped row still parses and plays.
    EXPECT_EQ (bar[6].snare, 2);
    EXPECT_EQ (bar[7].snare, 2);

    // In the tom row the letter picks the drum and its case the level: H is tom 3, h is tom 2, F
    // is floor tom 3 and f is floor tom 2.
    EXPECT_EQ (bar[0].tom, 3);
    EXPECT_EQ (bar[1].tom, 2);
    EXPECT_EQ (bar[2].floorTom, 3);
    EXPECT_EQ (bar[3].floorTom, 2);
    // Step 5 of the tom row is X, which names neither drum, so both levels stay 0. Here an
    // unlisted letter is silent, unlike in the kick and snare rows.
    EXPECT_EQ (bar[5].tom + bar[5].floorTom, 0);

    struct Cymbal { int kind, level; };
    // Kind and level for the cymbal row ".xgXcoOFH": c gives kind 3 at level 3 although it is
    // lowercase, o and O give kind 2 at levels 2 and 3, and the other letters give kind 1 with the
    // kick row's levels, so F and H end as { 1, 3 }.
    const Cymbal cymbals[] = { { 0, 0 }, { 1, 2 }, { 1, 1 }, { 1, 3 }, { 3, 3 }, { 2, 2 }, { 2, 3 }, { 1, 3 }, { 1, 3 } };
    for (int s = 0; s < 9; ++s)
    {
        EXPECT_EQ (bar[(size_t) s].cymbalKind, cymbals[s].kind) << s;
        EXPECT_EQ (bar[(size_t) s].cymbalLevel, cymbals[s].level) << s;
    }

    // Groove bars have no tom row.
    const auto groove = parseBar ("x...............", "................", nullptr, "................");
    EXPECT_EQ (groove[0].tom + groove[0].floorTom, 0);
}

// A groove has two variants as soon as one of its rows is written with two bars. A row with a
// single bar then serves both variants, so code that reads variant 1 gets a full groove and not
// just the row that changes.
TEST (BeatCatalog, VariantsComeFromAnyRowWithABar)
{
    // Rock 9 Verse: only its cymbal row has two variants.
    const auto& p = genreBeat (0, false, 9);
    EXPECT_EQ (p.variantCount, 2);
    for (int s = 0; s < 16; ++s)
    {
        // Kick and snare are written once for this beat, so they must match step for step in both
        // variants.
        EXPECT_EQ (p.groove[0][(size_t) s].kick, p.groove[1][(size_t) s].kick);
        EXPECT_EQ (p.groove[0][(size_t) s].snare, p.groove[1][(size_t) s].snare);
    }
    // The variants part at step 14, closed in the first and open in the second. An open hat in
    // just one variant is enough to set hasOpenHat.
    EXPECT_EQ (p.groove[0][14].cymbalKind, DrumStep::closed);
    EXPECT_EQ (p.groove[1][14].cymbalKind, DrumStep::open);
    EXPECT_TRUE (p.hasOpenHat);

    // Common 5 Verse: two kick variants, ride.
    const auto& c = commonBeat (false, 5);
    EXPECT_EQ (c.variantCount, 2);
    // Step 6 has a light kick of level 1 in the first variant and none in the second.
    EXPECT_EQ (c.groove[0][6].kick, 1);
    EXPECT_EQ (c.groove[1][6].kick, 0);
    EXPECT_TRUE (c.ride);

    // A single-variant beat leaves the second all zero.
    const auto& one = commonBeat (false, 1);
    EXPECT_EQ (one.variantCount, 1);
    // The levels and the kind are not negative, so their sum is 0 only when each of them is 0.
    for (const auto& step : one.groove[1])
        EXPECT_EQ (step.kick + step.snare + step.cymbalKind, 0);
}

TEST (BeatCatalog, EveryStyleIdIsUsedOnceAndNamed)
{
    // The set starts with the metronome's id, so a beat that took that id would fail its insert
    // just like two beats sharing one.
    std::set<int> seen { metronomeStyle };
    for (const auto& entry : genreBeatIds())
        EXPECT_TRUE (seen.insert (entry.styleId).second) << entry.styleId;
    for (int id : commonBeatIds())
        EXPECT_TRUE (seen.insert (id).second) << id;
    // 160 genre beats, 20 common beats and the metronome make 181. With that many distinct ids, a
    // lowest of 0 and a highest of 180 leave no gap in the range.
    EXPECT_EQ (seen.size(), 181u);
    EXPECT_EQ (*seen.begin(), 0);
    EXPECT_EQ (*seen.rbegin(), 180);

    struct Case { int id; const char* name; const char* category; const char* description; };
    // Ids don't follow the beat numbers: Rock 1 Verse is 0, Rock 2 Verse is 9 and Rock 4 Verse is
    // 30, so an id has to be looked up and can't be computed. The last two rows are just outside
    // the range, where name, category and description each fall back to their own default, which
    // together describe no single beat.
    const Case cases[] = {
        { 0, "Rock 1 Verse", "Rock", "Hi-hat quarters, kick pickups" },
        { 9, "Rock 2 Verse", "Rock", nullptr },
        { 30, "Rock 4 Verse", "Rock", nullptr },
        { 57, "Hard Rock 10 Chorus", "Hard Rock", nullptr },
        { 75, "Blues 7 Verse", "Blues", "Ride shuffle" },
        { 91, "Funk 6 Verse", "Funk", "Hi-hat 16ths, ghost snare" },
        { 165, "Electronic 10 Chorus", "Electronic", nullptr },
        { 25, "Common 1 Verse", "Common Beats", "Straight rock" },
        { 175, "Common 5 Chorus", "Common Beats", "Reference ride" },
        { 180, "Common 10 Chorus", "Common Beats", "Busy backbeat" },
        { 8, "Metronome", "Practice", "Quarter-note click" },
        { -1, "Rock 1 Verse", "Common Beats", "Quarter-note click" },
        { 181, "Rock 1 Verse", "Common Beats", "Quarter-note click" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (displayName (c.id), c.name) << c.id;
        EXPECT_EQ (category (c.id), c.category) << c.id;
        // A null description in the table means that the text is not checked for that id.
        if (c.description != nullptr)
            EXPECT_EQ (describe (c.id), c.description) << c.id;
    }

    bool chorus = false;
    int genre = -1, number = 0;
    // The results are read only after a successful find, hence the ASSERT. The genre counts from 0
    // but the beat number from 1: id 14 is genre 1, Hard Rock, chorus number 2.
    ASSERT_TRUE (findGenreBeat (14, genre, chorus, number));
    EXPECT_EQ (genre, 1);
    EXPECT_TRUE (chorus);
    EXPECT_EQ (number, 2);
    ASSERT_TRUE (findCommonBeat (171, chorus, number));
    EXPECT_TRUE (chorus);
    EXPECT_EQ (number, 1);
    // Id 0 is a genre beat, so the common lookup refuses it, and 8 is the metronome, which the
    // genre lookup doesn't find either.
    EXPECT_FALSE (findCommonBeat (0, chorus, number));
    EXPECT_FALSE (findGenreBeat (8, genre, chorus, number));

    // There are eight genres, 0 to 7, so 8 falls back to the first one. Common beat numbers are
    // clamped to 1 to 10 instead: 0 gives the title of beat 1 and 11 that of beat 10.
    EXPECT_EQ (genreName (8), "Rock");
    EXPECT_EQ (commonBeatTitle (0), "Straight rock");
    EXPECT_EQ (commonBeatTitle (11), "Busy backbeat");
}

TEST (BeatCatalog, NumbersAndMenuIndexesAreClamped)
{
    // Comparing addresses shows that a clamped number returns the very same stored pattern, not an
    // equal copy.
    EXPECT_EQ (&genreBeat (3, true, 0), &genreBeat (3, true, 1));
    EXPECT_EQ (&genreBeat (3, true, -3), &genreBeat (3, true, 1));
    EXPECT_EQ (&genreBeat (3, true, 11), &genreBeat (3, true, 10));
    EXPECT_EQ (&commonBeat (false, 0), &commonBeat (false, 1));
    EXPECT_EQ (&commonBeat (true, 11), &commonBeat (true, 10));

    // Menu indexes run through 20 common beats, then 20 for each genre in menu order, then the
    // metronome at 180. Punk is the fourth genre there, so it starts at 20 + 3 * 20 = 80. Indexes
    // below or above the range take the first or the last entry.
    EXPECT_EQ (styleForMenuIndex (-1), 25);
    EXPECT_EQ (styleForMenuIndex (19), 180);
    EXPECT_EQ (styleForMenuIndex (20), 0);
    EXPECT_EQ (styleForMenuIndex (40), 2);      // Hard Rock comes after Rock
    EXPECT_EQ (styleForMenuIndex (80), 106);    // then Metal, then Punk
    EXPECT_EQ (styleForMenuIndex (179), 85);    // Blues 10 Chorus closes the genres
    EXPECT_EQ (styleForMenuIndex (180), 8);
    EXPECT_EQ (styleForMenuIndex (500), 8);

    // The metronome has no pattern and neither has an unknown id, so callers must test for null
    // before they use the result.
    EXPECT_EQ (patternForStyle (8), nullptr);
    EXPECT_EQ (patternForStyle (181), nullptr);
    EXPECT_EQ (patternForStyle (75), &genreBeat (3, false, 7));
}

TEST (BeatCatalog, WrittenRowsAreWellFormedWithTheListedFlags)
{
    // Checks the text itself, because parseBar accepts stray letters as hits and would hide a
    // typing error. Rows that may have variants hold one or two bars split by a bar sign; the
    // others hold exactly one.
    auto checkRow = [] (const char* text, const char* allowed, bool mayHaveVariants, const juce::String& where)
    {
        const auto parts = juce::StringArray::fromTokens (text, "|", "");
        EXPECT_TRUE (parts.size() == 1 || (mayHaveVariants && parts.size() == 2)) << where;
        for (const auto& part : parts)
        {
            EXPECT_EQ (part.length(), 16) << where << " " << part;
            EXPECT_TRUE (part.containsOnly (allowed)) << where << " " << part;
        }
    };

    auto checkBeat = [&] (const BeatRow& row, const juce::String& name)
    {
        checkRow (row.grooveKick, ".gxX", true, name + " kick");
        checkRow (row.grooveSnare, ".gxX", true, name + " snare");
        checkRow (row.grooveCymbal, ".gxXcoO", true, name + " cymbal");
        checkRow (row.fillKick, ".gxX", false, name + " fill kick");
        checkRow (row.fillSnare, ".gxX", false, name + " fill snare");
        checkRow (row.fillToms, ".hHfF", false, name + " fill toms");
        checkRow (row.fillCymbal, ".gxXcoO", false, name + " fill cymbal");
    };

    int rides = 0, shuffles = 0;
    for (int i = 0; i < numGenreBeats; ++i)
    {
        // Rebuilds the name from the table position: 20 rows per genre, ten verses and then ten
        // choruses. Row 66 gives genre 3, 66 % 20 = 6 for a verse and 6 + 1 = 7, so Blues 7 Verse,
        // whose style id is 75: the row position is not the id.
        const auto name = genreName (i / 20) + " " + juce::String (i % 10 + 1) + (i % 20 >= 10 ? " Chorus" : " Verse");
        checkBeat (genreRows[i], name);
        rides += genreRows[i].ride ? 1 : 0;
        shuffles += genreRows[i].shuffle ? 1 : 0;
    }

    for (int i = 0; i < numCommonBeats; ++i)
        checkBeat (commonRows[i], "Common " + juce::String (i));

    // These totals cover the genre table alone, and changing a flag in a row means changing them
    // too. The single beats below catch two wrong flags that would cancel out in the sum.
    EXPECT_EQ (rides, 43);
    EXPECT_EQ (shuffles, 20);
    EXPECT_TRUE (genreBeat (3, false, 7).ride && genreBeat (3, false, 7).shuffle);
    EXPECT_FALSE (genreBeat (3, false, 9).shuffle);
    EXPECT_TRUE (genreBeat (7, true, 8).shuffle && ! genreBeat (7, true, 8).ride);
    EXPECT_TRUE (genreBeat (0, true, 10).ride && ! genreBeat (0, true, 7).ride);
    EXPECT_FALSE (genreBeat (3, true, 4).ride);
}

TEST (BeatCatalog, EveryStyleHasAGrooveAndAFillThatPlayThroughTheDrumBank)
{
    DrumKitBank bank;
    bank.load (48000.0);
    bank.setCurrentKit (1);
    ASSERT_TRUE (bank.isKitComplete());

    juce::AudioBuffer<float> out (2, 64);

    // Triggers one bar's hits into the bank and reports the rendered energy.
    auto play = [&] (const DrumBar& bar)
    {
        double energy = 0.0;
        // Voices ring on from step to step within a bar, but what the bar before left sounding
        // must not count towards this one's energy.
        bank.clearVoices();
        for (const auto& step : bar)
        {
            out.clear();
            // Any level above 0 triggers at full velocity: the question is whether a hit reaches a
            // drum that sounds, not how loud the beat is.
            if (step.kick > 0)       bank.trigger (DrumKitBank::kick, 0, 1.0f, false);
            if (step.snare > 0)      bank.trigger (DrumKitBank::snare, 0, 1.0f, false);
            if (step.tom > 0)        bank.trigger (DrumKitBank::highTom, 0, 1.0f, false);
            if (step.floorTom > 0)   bank.trigger (DrumKitBank::floorTom, 0, 1.0f, false);
            if (step.cymbalKind != DrumStep::none)
                bank.trigger (step.cymbalKind == DrumStep::open ? DrumKitBank::openHiHat
                                : step.cymbalKind == DrumStep::crash ? DrumKitBank::crash : DrumKitBank::closedHiHat,
                              0, 1.0f, false);
            // Each step renders just 64 frames, so a bar is 16 * 64 = 1024 frames, about 21 ms at
            // 48 kHz, which keeps the loop over the whole catalog short.
            bank.render (out.getArrayOfWritePointers(), 2, 64, 1.0f, 0.0f, 0);
            for (int i = 0; i < 64; ++i)
                energy += out.getSample (0, i) * out.getSample (0, i);
        }
        return energy;
    };

    for (int index = 0; index < numStyles; ++index)
    {
        const int style = styleForMenuIndex (index);
        const auto* pattern = patternForStyle (style);

        if (style == metronomeStyle)
        {
            EXPECT_EQ (pattern, nullptr);
            continue;
        }

        ASSERT_NE (pattern, nullptr) << style;
        // Stops at variantCount because the second groove of a single-variant beat is all zero and
        // would render silence.
        for (int v = 0; v < pattern->variantCount; ++v)
            EXPECT_GT (play (pattern->groove[(size_t) v]), 1.0e-3) << displayName (style);
        EXPECT_GT (play (pattern->fill), 1.0e-3) << displayName (style);

        bool backbeat = false, fillDiffers = false;
        for (int s = 0; s < 16; ++s)
        {
            backbeat = backbeat || pattern->groove[0][(size_t) s].snare > 0;
            const auto& g = pattern->groove[0][(size_t) s];
            const auto& f = pattern->fill[(size_t) s];
            // Grooves have no toms, so a tom hit alone makes the fill differ. A cymbal that
            // changes only in level does not count.
            fillDiffers = fillDiffers || g.kick != f.kick || g.snare != f.snare || f.tom > 0 || f.floorTom > 0
                       || g.cymbalKind != f.cymbalKind;
        }
        EXPECT_TRUE (backbeat) << displayName (style);
        EXPECT_TRUE (fillDiffers) << displayName (style);
    }
}

TEST (BeatCatalog, MenuHoldsTheWholeCatalogBySubMenu)
{
    juce::ComboBox box;
    // The second argument is the item id of the "No drums" entry, which makes 182 items with the
    // 181 styles.
    fillBeatComboBox (box, 1000);
    EXPECT_EQ (box.getNumItems(), 182);
    EXPECT_EQ (box.getItemId (0), 1000);
    EXPECT_EQ (box.getItemText (0), "No drums");
    EXPECT_EQ (box.getItemText (1), "Common 1 Verse");
    // Style items use the style id plus one, since a combo box keeps id 0 for nothing selected:
    // Common 1 Verse is style 25 and item 26.
    EXPECT_EQ (box.getItemId (1), 26);

    std::set<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.insert (box.getItemId (i));
    EXPECT_EQ (ids.size(), 182u);

    juce::StringArray subMenus;
    bool separatorFirst = false;
    int position = 0;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next(); ++position)
    {
        const auto& item = it.getItem();
        // Position 0 is "No drums", so the separator follows it directly. The iterator stays on
        // the root level and doesn't enter the submenus.
        if (position == 1)
            separatorFirst = item.isSeparator;
        if (item.subMenu != nullptr)
            subMenus.add (item.text);

        if (item.text == "Rock")
        {
            juce::StringArray headers;
            int breaks = 0;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                if (sub.getItem().isSectionHeader)
                    headers.add (sub.getItem().text);
                // One column break per genre puts the verses and the choruses side by side.
                breaks += sub.getItem().shouldBreakAfter ? 1 : 0;
            }
            EXPECT_EQ (headers, juce::StringArray ({ "Verse", "Chorus" }));
            EXPECT_EQ (breaks, 1);
        }
    }
    EXPECT_TRUE (separatorFirst);
    EXPECT_EQ (subMenus, juce::StringArray ({ "Common Beats", "Rock", "Hard Rock", "Metal", "Punk", "Pop",
                                              "Electronic", "Funk", "Blues", "Practice" }));

    // Filling the same box again with 0 leaves out "No drums". The count of 181 also shows that
    // the earlier items were replaced and not added to.
    fillBeatComboBox (box, 0);
    EXPECT_EQ (box.getNumItems(), 181);
    EXPECT_EQ (box.getItemText (0), "Common 1 Verse");
    EXPECT_TRUE (box.getRootMenu()->containsAnyActiveItems());
    EXPECT_EQ (juce::PopupMenu::MenuItemIterator (*box.getRootMenu()).next(), true);
}
