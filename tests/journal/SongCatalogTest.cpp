// The song catalog's reader over small JSON texts, the catalog that ships
// inside the program, and the path lists, levels, search and pages the Song
// Explorer shows from it.

#include "journal/SongCatalog.h"
#include "journal/SongCatalogQuery.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
    // The length is passed along with the pointer, so the reader is told where the text ends, also
    // for the empty text.
    std::vector<LearningSong> parse (const std::string& text)
    {
        return SongCatalog::parseSongCatalog (text.data(), text.size());
    }

    // The values go into the JSON without escaping, so they must not contain quotes or
    // backslashes.
    std::string song (const std::string& id, const std::string& title = "Title", const std::string& artist = "Artist")
    {
        return R"({"id":")" + id + R"(","title":")" + title + R"(","artist":")" + artist + R"("})";
    }

    // Rank and difficulty are texts put in without quotes, so a test can write number forms such
    // as 12.9 or 1e300 exactly as they should stand in the JSON.
    std::string entry (const std::string& id, const std::string& rank, const std::string& difficulty,
                       const std::string& band = "Starter")
    {
        return R"({"songId":")" + id + R"(","rank":)" + rank + R"(,"relativeDifficulty":)" + difficulty
             + R"(,"difficultyBand":")" + band + R"("})";
    }

    juce::StringArray ids (const std::vector<LearningSong>& catalog)
    {
        juce::StringArray out;
        for (const auto& s : catalog)
            out.add (s.id);
        return out;
    }

    // The query's lists hold positions in the catalog, not songs, so the catalog passed here must
    // be the one the query was made from.
    juce::StringArray titlesIn (const SongCatalogQuery& query, const std::vector<LearningSong>& catalog, SongPath path)
    {
        juce::StringArray out;
        for (auto i : query.getPathSongs (path))
            out.add (catalog[(size_t) i].title);
        return out;
    }
}

//==============================================================================
TEST (SongCatalog, ReadsSongsAndPathsAndRefusesWhatItCannotUse)
{
    // Only the ids are compared. An empty list means that nothing at all was taken from the text.
    struct Case
    {
        const char* what;
        std::string json;
        juce::StringArray ids;
    };

    // A text that fails as a whole gives no songs, while one bad song costs just itself. In the
    // UTF-8 case the byte c3 begins a character of two bytes, but a quote follows it.
    const Case cases[] {
        { "not JSON", "{\"songs\": [", {} },
        { "not an object", "[1, 2]", {} },
        { "no songs", R"({"paths": {}})", {} },
        { "songs not an array", R"({"songs": {"a": 1}})", {} },
        { "broken UTF-8", "{\"songs\": [{\"id\":\"a\",\"title\":\"\xc3\",\"artist\":\"x\"}]}", {} },
        { "empty text", "", {} },
        { "songs without id, title or artist, and non-objects, are dropped",
          "{\"songs\": [" + song ("", "T", "A") + "," + song ("b", "", "A") + "," + song ("c", "T", "")
              + R"(, 7, "x", null, {"title":"T","artist":"A"},)" + song ("keep") + "]}",
          { "keep" } },
        { "numbers read as their text", R"({"songs": [{"id": 12, "title": "T", "artist": "A"}]})", { "12" } },
        { "other keys are ignored", R"({"version": 9, "description": "x", "songs": [{"id":"a","title":"T","artist":"A","paths":{"riffs":1}}]})",
          { "a" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ids (parse (c.json)), c.ids) << c.what;
}

TEST (SongCatalog, PathEntriesGiveEachSongItsRankDifficultyAndBand)
{
    // The id "a" is there twice and "nobody" is not a song at all. The rhythm path has an entry
    // without numbers and two values that are not objects, and the lead path is not a list. None
    // of this may disturb the good entries.
    const auto catalog = parse ("{\"songs\": [" + song ("a") + "," + song ("b") + "," + song ("a", "Second A") + R"(,
        {"id":"h","title":"Hinted","artist":"X","searchHints":{"tabQuery":"tab text","youtubePerformanceQuery":"video text","youtubeLessonQuery":"ignored"}}],
        "paths": {
            "riffs": [)" + entry ("a", "3", "12.9", "Beginner") + "," + entry ("nobody", "1", "5") + "," + entry ("b", "4", "0.5") + R"(],
            "rhythm": [)" + entry ("a", "1", "5") + "," + entry ("a", "2", "40", "Advanced") + R"(, {"songId":"b"}, "x", 3],
            "lead": "not an array"
        }})");

    ASSERT_EQ (catalog.size(), 4u);
    // Index 0 is riffs, 1 is rhythm and 2 is lead, the order of the SongPath values.
    const auto& a = catalog[0];
    EXPECT_EQ (a.rank[0], 3);
    EXPECT_EQ (a.relativeDifficulty[0], 12);          // cut toward zero
    EXPECT_EQ (a.difficultyBand[0], "Beginner");
    EXPECT_EQ (a.rank[1], 2);                          // the second entry of a path overwrites the first
    EXPECT_EQ (a.relativeDifficulty[1], 40);
    EXPECT_EQ (a.difficultyBand[1], "Advanced");
    EXPECT_EQ (a.rank[2], 0);
    EXPECT_EQ (a.relativeDifficulty[2], 0);

    // The fraction is cut before the test for 0, so an entry can have rank 4 and still not count
    // as part of the path.
    EXPECT_EQ (catalog[1].relativeDifficulty[0], 0);   // 0.5 reads as 0: not in the path
    EXPECT_EQ (catalog[1].rank[0], 4);
    EXPECT_EQ (catalog[1].rank[1], 0);                 // missing numbers are 0
    EXPECT_EQ (catalog[1].difficultyBand[1], "");

    EXPECT_EQ (catalog[2].rank[0], 0);                 // only the first song with an id is ranked
    EXPECT_EQ (catalog[3].tabQuery, "tab text");
    EXPECT_EQ (catalog[3].youtubePerformanceQuery, "video text");
    EXPECT_EQ (catalog[3].tuning, "");

    // Numbers beyond the int range are held to it.
    const auto huge = parse ("{\"songs\": [" + song ("a") + "], \"paths\": {\"lead\": ["
                             + entry ("a", "1e300", "-99999999999") + "]}}");
    // 1e300 and -99999999999 do not fit an int. Converting them directly would be undefined in
    // C++, so the nearest limit is expected.
    EXPECT_EQ (huge[0].rank[2], std::numeric_limits<int>::max());
    EXPECT_EQ (huge[0].relativeDifficulty[2], std::numeric_limits<int>::min());
}

// The index goes from 1 for the easiest band to 6. A name in other case, with a space or not in
// the list gives 0.
TEST (SongCatalog, BandNamesMatchExactly)
{
    const std::pair<const char*, int> cases[] {
        { "Starter", 1 }, { "Beginner", 2 }, { "Developing", 3 }, { "Intermediate", 4 }, { "Advanced", 5 },
        { "Expert", 6 }, { "expert", 0 }, { " Expert", 0 }, { "", 0 }, { "Master", 0 },
    };

    for (const auto& [band, index] : cases)
        EXPECT_EQ (SongCatalog::difficultyBandIndex (band), index) << band;
}

TEST (SongCatalog, TheEmbeddedCatalogLoadsWholeWithThreeRankedPaths)
{
    // This reads the real data, so the numbers here have to change together with the shipped
    // catalog.
    const auto catalog = SongCatalog::readSongCatalog();
    ASSERT_EQ (catalog.size(), 420u);

    std::set<juce::String> seenIds;

    for (const auto& s : catalog)
    {
        // insert() reports false in second when the id is already in the set, so a duplicate is
        // named by its id.
        EXPECT_TRUE (seenIds.insert (s.id).second) << s.id;
        EXPECT_TRUE (s.title.isNotEmpty() && s.artist.isNotEmpty()) << s.id;
        EXPECT_TRUE (s.tabQuery.isNotEmpty() && s.youtubePerformanceQuery.isNotEmpty()) << s.id;

        bool inSomePath = false;

        for (size_t p = 0; p < 3; ++p)
        {
            // A difficulty of 0 means the song is not in this path. Its rank must then be 0 as
            // well, and the range and band checks do not apply.
            if (s.relativeDifficulty[p] == 0)
            {
                EXPECT_EQ (s.rank[p], 0) << s.id;
                continue;
            }

            inSomePath = true;
            EXPECT_GE (s.relativeDifficulty[p], 1) << s.id;
            EXPECT_LE (s.relativeDifficulty[p], 100) << s.id;
            EXPECT_NE (SongCatalog::difficultyBandIndex (s.difficultyBand[p]), 0) << s.id;
        }

        // A song in none of the paths would never be listed by the Song Explorer.
        EXPECT_TRUE (inSomePath) << s.id;
    }

    // Each path holds 200 songs ranked 1 to 200, easiest first.
    SongCatalogQuery query (catalog);
    // An empty search with all levels lists every song that has a place in a path.
    query.applyFilters ({}, SongCatalogQuery::allLevelsId);
    EXPECT_EQ (query.countsText(), juce::String::fromUTF8 ("200 riffs  \xe2\x80\xa2  200 rhythm  \xe2\x80\xa2  200 lead"));

    for (int p = 0; p < 3; ++p)
    {
        const auto& list = query.getPathSongs ((SongPath) p);
        ASSERT_EQ (list.size(), 200u);

        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto& s = catalog[(size_t) list[i]];
            // Position 0 must have rank 1, position 1 rank 2 and so on, which rules out gaps and
            // repeated ranks in one go.
            EXPECT_EQ (s.rank[(size_t) p], (int) i + 1) << s.id;

            if (i > 0)
                EXPECT_GE (s.relativeDifficulty[(size_t) p], catalog[(size_t) list[i - 1]].relativeDifficulty[(size_t) p]) << s.id;
        }
    }
}

//==============================================================================
TEST (SongCatalogQuery, PathsOrderByRankThenDifficultyThenArtistAndTitle)
{
    // Each song settles one step of the order. "First" leads by rank 1 in spite of its difficulty
    // of 90. "Hard" is last by its 20, though its artist would sort first. Alpha and Zed have the
    // same artist apart from case, so the title decides.
    const auto catalog = parse ("{\"songs\": [" + song ("1", "Zed", "beta") + "," + song ("2", "Alpha", "Beta") + ","
                                + song ("3", "Same", "Same") + "," + song ("4", "Same", "Same") + ","
                                + song ("5", "Hard", "Alpha") + "," + song ("6", "First", "Zulu") + R"(],
        "paths": {"riffs": [)" + entry ("1", "3", "10") + "," + entry ("2", "3", "10") + "," + entry ("3", "3", "10") + ","
                                + entry ("4", "3", "10") + "," + entry ("5", "3", "20") + "," + entry ("6", "1", "90") + "]}}");

    SongCatalogQuery query (catalog);
    query.applyFilters ({}, SongCatalogQuery::allLevelsId);

    // Lower-case "beta" sorts as "BETA"; the two equal songs keep the catalog order.
    EXPECT_EQ (titlesIn (query, catalog, SongPath::riffs), juce::StringArray ({ "First", "Alpha", "Zed", "Same", "Same", "Hard" }));
    // Titles cannot tell the two equal songs apart, so the id shows that song 3 still comes before
    // song 4.
    EXPECT_EQ (catalog[(size_t) query.getPathSongs (SongPath::riffs)[3]].id, "3");
    EXPECT_TRUE (query.getPathSongs (SongPath::lead).empty());
}

TEST (SongCatalogQuery, LevelAndSearchChooseWhatEachPathLists)
{
    // The second lead entry has a difficulty of 0.5, which reads as 0, so "Dog Days" is in none of
    // the expected lead lists even though it is an Expert entry.
    const auto catalog = parse ("{\"songs\": [" + song ("a", "Black Dog", "Led Zeppelin") + "," + song ("b", "Dog Days", "Other") + ","
                                + song ("c", "Odd", "Band") + R"(],
        "paths": {"riffs": [)" + entry ("a", "1", "10", "Beginner") + "," + entry ("c", "2", "20", "Unknown") + R"(],
                  "rhythm": [)" + entry ("b", "1", "10", "Expert") + R"(],
                  "lead": [)" + entry ("a", "1", "90", "Expert") + "," + entry ("b", "2", "0.5", "Expert") + "]}}");

    SongCatalogQuery query (catalog);
    // The three lists become one text, riffs|rhythm|lead, with an empty part for an empty list.
    const auto lists = [&]
    {
        return titlesIn (query, catalog, SongPath::riffs).joinIntoString (",") + "|"
             + titlesIn (query, catalog, SongPath::rhythm).joinIntoString (",") + "|"
             + titlesIn (query, catalog, SongPath::lead).joinIntoString (",");
    };

    // Level 1 stands for all levels, and each band has its index plus 1: Starter is 2, Beginner 3
    // and Expert 7. The band is checked for each path, so "Black Dog" is a Beginner riff and an
    // Expert lead at once.
    const std::tuple<const char*, int, const char*> cases[] {
        { "", 1, "Black Dog,Odd|Dog Days|Black Dog" },
        { "", 0, "Black Dog,Odd|Dog Days|Black Dog" },       // below 1 reads as all levels
        { "", 7, "|Dog Days|Black Dog" },                     // Expert: a Beginner riff is not listed
        { "", 3, "Black Dog||" },
        { "", 2, "||" },                                      // an unknown band shows under all levels only
        { "  zeppelin ", 1, "Black Dog||Black Dog" },         // the artist alone matches, spaces ignored
        { "DOG", 1, "Black Dog|Dog Days|Black Dog" },
        { "dog led", 1, "Black Dog||Black Dog" },             // title, a space, then the artist
        { "zeppelin black", 1, "||" },
        { "nothing", 1, "||" },
    };

    for (const auto& [search, level, expected] : cases)
    {
        // One query serves all cases, so each call must replace the lists of the call before and
        // not narrow them further.
        query.applyFilters (search, level);
        EXPECT_EQ (lists(), expected) << "\"" << search << "\" level " << level;
    }
}

TEST (SongCatalogQuery, ThreeListsArePagedTogether)
{
    // Ids, titles and ranks all follow the counter, so the song at place n of a list is also at
    // position n in the catalog. The rhythm path is left out and stays empty.
    const auto catalogOf = [] (int riffs, int lead)
    {
        std::string songs, riffEntries, leadEntries;

        for (int i = 0; i < std::max (riffs, lead); ++i)
        {
            const auto id = std::to_string (i);
            songs += (i > 0 ? "," : "") + song (id, "T" + id);

            if (i < riffs)
                riffEntries += (riffEntries.empty() ? "" : ",") + entry (id, std::to_string (i + 1), "5");
            if (i < lead)
                leadEntries += (leadEntries.empty() ? "" : ",") + entry (id, std::to_string (i + 1), "5");
        }

        return parse ("{\"songs\": [" + songs + "], \"paths\": {\"riffs\": [" + riffEntries + "], \"lead\": [" + leadEntries + "]}}");
    };

    struct Case { int riffs, lead, pages, lastRows; };

    // A page has 20 rows and the longest list sets the number of pages: 201 riffs need 11, with 1
    // row on the last. Without songs there is still one page, with no rows.
    for (const auto& c : { Case { 200, 150, 10, 20 }, Case { 201, 0, 11, 1 }, Case { 0, 0, 1, 0 }, Case { 19, 20, 1, 20 } })
    {
        const auto catalog = catalogOf (c.riffs, c.lead);
        SongCatalogQuery query (catalog);
        query.applyFilters ({}, 1);
        EXPECT_EQ (query.pageCount(), c.pages) << c.riffs;
        // A page far beyond the end is taken back to the last one, here c.pages - 1, as pages
        // count from 0.
        query.setCurrentPage (1000);
        EXPECT_EQ (query.getCurrentPage(), c.pages - 1);
        EXPECT_EQ (query.rowsOnPage(), c.lastRows) << c.riffs;
        // -1 is the answer for an empty path and for rows outside 0 to 19.
        EXPECT_EQ (query.songAt (SongPath::rhythm, 0), -1);
        EXPECT_EQ (query.songAt (SongPath::riffs, -1), -1);
        EXPECT_EQ (query.songAt (SongPath::riffs, 20), -1);
    }

    // On the last page of 200 and 150, the shorter column has run out.
    const auto catalog = catalogOf (200, 150);
    SongCatalogQuery query (catalog);
    query.applyFilters ({}, 1);
    // Page 7 begins at 7 * 20 = 140. Row 9 of lead is then song 149, the last of its 150, and row
    // 10 is empty, while riffs go on to 140 + 19 = 159.
    query.setCurrentPage (7);
    EXPECT_EQ (query.songAt (SongPath::lead, 9), 149);
    EXPECT_EQ (query.songAt (SongPath::lead, 10), -1);
    EXPECT_EQ (query.songAt (SongPath::riffs, 19), 159);
    // Page 9 begins at 180, past the end of lead, but riffs fill it up to song 199.
    query.setCurrentPage (9);
    EXPECT_EQ (query.songAt (SongPath::lead, 0), -1);
    EXPECT_EQ (query.songAt (SongPath::riffs, 19), 199);

    // Fewer songs keep the page in range.
    query.applyFilters ("T1", 1);
    EXPECT_EQ (query.getCurrentPage(), query.pageCount() - 1);
    // With nothing found one empty page is left, so the page number goes back to 0.
    query.applyFilters ("no such song", 1);
    EXPECT_EQ (query.getCurrentPage(), 0);
    EXPECT_EQ (query.rowsOnPage(), 0);
}
