/*
 * Turns drum patterns written as text rows of 16 steps into Pattern tables and finds them by style
 * id, by genre and number, or by menu position. The rows are parsed once into tables(), and the
 * lookups return references or pointers into it that stay valid for the life of the program. A
 * style id is first resolved to genre, verse or chorus, and number by findCommonBeat or
 * findGenreBeat; patterns, names and descriptions are then fetched with these. The id lists, the
 * row tables and the name lists are tied together by position alone, so their orders must change
 * together.
 */
#include "sources/BeatCatalog.h"
#include <cstring>

namespace BeatCatalog
{
namespace
{
    // Indexed by genre number, the same numbering as the rows of verseIds and chorusIds; the
    // menu's order is separate.
    const char* const genreNames[numGenres] = { "Rock", "Hard Rock", "Metal", "Blues", "Funk", "Punk", "Pop", "Electronic" };

    // Style ids by genre number, numbers 1 to 10.
    constexpr int verseIds[numGenres][10] = {
        { 0, 9, 11, 30, 31, 32, 33, 34, 35, 36 },
        { 2, 13, 15, 44, 45, 46, 47, 48, 49, 50 },
        { 4, 17, 19, 58, 59, 60, 61, 62, 63, 64 },
        { 6, 21, 23, 72, 73, 74, 75, 76, 77, 78 },
        { 86, 87, 88, 89, 90, 91, 92, 93, 94, 95 },
        { 106, 107, 108, 109, 110, 111, 112, 113, 114, 115 },
        { 126, 127, 128, 129, 130, 131, 132, 133, 134, 135 },
        { 146, 147, 148, 149, 150, 151, 152, 153, 154, 155 },
    };

    // The ids follow no formula that holds for all genres (Rock number 4 is 30 as a verse and 37
    // as a chorus), so an id is resolved by searching. No id may occur twice here, in verseIds or
    // in commonBeatIds, as the first match wins.
    constexpr int chorusIds[numGenres][10] = {
        { 1, 10, 12, 37, 38, 39, 40, 41, 42, 43 },
        { 3, 14, 16, 51, 52, 53, 54, 55, 56, 57 },
        { 5, 18, 20, 65, 66, 67, 68, 69, 70, 71 },
        { 7, 22, 24, 79, 80, 81, 82, 83, 84, 85 },
        { 96, 97, 98, 99, 100, 101, 102, 103, 104, 105 },
        { 116, 117, 118, 119, 120, 121, 122, 123, 124, 125 },
        { 136, 137, 138, 139, 140, 141, 142, 143, 144, 145 },
        { 156, 157, 158, 159, 160, 161, 162, 163, 164, 165 },
    };

    // Menu position to genre number: Punk, genre 5, comes fourth. Each genre must appear exactly
    // once, or genreBeatIds would lack some ids and repeat others.
    constexpr int menuGenreOrder[numGenres] = { 0, 1, 2, 5, 6, 7, 4, 3 };

    int clampNumber (int number)    { return juce::jlimit (1, 10, number); }

    // Twenty rows per genre, ten verses and then ten choruses: genre 2, chorus, number 3 gives 40
    // + 10 + 2 = 52. The number is clamped but the genre is not, so callers must pass a valid one.
    int rowIndex (int genre, bool chorus, int number)
    {
        return genre * 20 + (chorus ? 10 : 0) + clampNumber (number) - 1;
    }

    // 0 is silence, 1 a ghost note, 2 a normal hit and 3 an accent. Any character not listed, such
    // as x, counts as a normal hit.
    uint8_t levelOf (char c)
    {
        switch (c)
        {
            case '.': return 0;
            case 'g': return 1;
            case 'F': case 'H': case 'O': case 'X': return 3;
            default:  return 2;
        }
    }

    // Part j of a groove row: the text before "|" is part 0. A row without
    // "|" serves every variant.
    juce::String rowPart (const char* row, int j)
    {
        const juce::String text (row);
        const int bar = text.indexOfChar ('|');

        if (bar < 0)
            return text;

        // Even parts take the text before the bar and odd parts the text after it.
        return j % 2 == 0 ? text.substring (0, bar) : text.substring (bar + 1);
    }

    struct Tables
    {
        std::array<Pattern, numCommonBeats> common = buildCommonBeats();
        std::array<Pattern, numGenreBeats> genre = buildGenreBeats();
    };

    // Built on first use, which the reference below makes happen during
    // static initialisation, before any audio thread exists.
    const Tables& tables()
    {
        // The member initialisers parse all rows when this object is constructed, so later calls
        // only return the reference and do not parse again.
        static const Tables t;
        return t;
    }

    [[maybe_unused]] const Tables& tablesAtStartup = tables();
}

// Rows 0 to 9 are the verses and 10 to 19 the choruses. commonBeat indexes by this order and
// commonBeatIds lists its ids in the same one, so moving a row gives its pattern to another style
// id. A verse and the chorus of the same number also share a title.
const BeatRow commonRows[numCommonBeats] = {
    // Verse 1-10
    { "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "x.....x.........", "........x.......", "x.x.x.x.x.x.x.x.", "x.......x.......", "........x...xxxx", "................", "x.x.x.x.x.......", false, false },
    { "x.......x.......", "....x.......x...", "xxxxxxxxxxxxxxxx", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "X.....g.X.......|X.......X.......", "....X.......X...", "x...x...x...x...", "..X.....X.x.....", "....X.......X.xx", "................", "c...x...x...x...", true, false },
    { "x.......x.......", "....x.......x...", "..x...x...x...x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "X.....x...X.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", "x.......x.......", "....x.......x.x.", "................", "x.x.x.x.x.x.....", false, true },
    { "x.......x.......", "....x.......x...", "x...x...x...x...", "X.......x.......", "....x...........", "........hh..ff..", "x...x...........", false, false },
    { "X.....x.X.x.....", "....X..g....X.g.", "XxXxXxXxXxXxXxXx", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    // Chorus 1-10
    { "X.......X.x.....", "....X.......X...", "x.x.x.x.x.x.x.x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", true, false },
    { "X...X...X...X...", "....x.......x...", "x.o.x.o.x.o.x.o.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "X.....x.X.x.....", "........X.......", "x...x...x...x...", "X.......x.......", "........XXXX....", "............hhff", "x...x...........", true, false },
    { "X.x.....X.x.....", "....X.......X...", "XxXxXxXxXxXxXxXx", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "X.....g.X.......|X.......X.......", "....X.......X...", "x.x.x.x.x.x.x.x.", "..X.....X.x.....", "....X.......X.xx", "................", "c...x...x...x...", true, false },
    { "X...x...X...x...", "....X.......X...", "..o...o...o...o.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
    { "X..x..x...X..x..", "....X..g....X.g.", "x.x.x.x.x.x.x.x.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", true, false },
    { "X.....x.X.......", "....X.......X...", "x.x.x.x.x.x.x.x.", "X.......x.......", "....X...x.x.....", "............h.f.", "x.x.x.x.........", true, true },
    { "X.......X.x.....", "....X.......X...", "x...x...x...x...", "X.......X.......", "....XXXX........", "........hhhhffff", "c...............", true, false },
    { "X.x...x.X.x...x.", "....X..g.g..X.g.", "X.x.X.x.X.x.X.o.", "x.......x.......", "....xxxx........", "........hhhhffff", "x.x.............", false, false },
};

//==============================================================================
const std::array<GenreBeatId, numGenreBeats>& genreBeatIds()
{
    static const auto table = []
    {
        std::array<GenreBeatId, numGenreBeats> t {};
        size_t k = 0;

        // Entries are laid out in menu order, since styleForMenuIndex reads them by position:
        // Punk's first verse, id 106, is entry 60 although its genre number is 5.
        for (int genre : menuGenreOrder)
        {
            for (int number = 1; number <= 10; ++number)
                t[k++] = { verseIds[genre][number - 1], genre, 0, number };

            for (int number = 1; number <= 10; ++number)
                t[k++] = { chorusIds[genre][number - 1], genre, 1, number };
        }

        return t;
    }();

    return table;
}

const std::array<int, numCommonBeats>& commonBeatIds()
{
    // The same order as commonRows: entry 5 is verse 6 with id 166, and entry 10 is chorus 1 with
    // id 171.
    static const std::array<int, numCommonBeats> table { 25, 26, 27, 28, 29, 166, 167, 168, 169, 170,
                                                         171, 172, 173, 174, 175, 176, 177, 178, 179, 180 };
    return table;
}

//==============================================================================
DrumBar parseBar (const char* kick, const char* snare, const char* toms, const char* cymbal)
{
    DrumBar bar {};

    // A row shorter than 16 characters is silent where it ends.
    auto charAt = [] (const char* row, int s) -> char
    {
        // A null row counts as silence too, and the length test keeps the read from going past the
        // terminator.
        return row != nullptr && (int) std::strlen (row) > s ? row[s] : '.';
    };

    for (int s = 0; s < 16; ++s)
    {
        auto& step = bar[(size_t) s];
        step.kick = levelOf (charAt (kick, s));
        step.snare = levelOf (charAt (snare, s));

        // Grooves pass no tom row and keep the tom levels the bar was initialised with.
        if (toms != nullptr)
        {
            // One character stands for one drum, so a step holds either a tom or a floor tom hit:
            // h and H for the tom, f and F for the floor tom, capitals being the accents.
            switch (charAt (toms, s))
            {
                case 'H': step.tom = 3; break;
                case 'h': step.tom = 2; break;
                case 'F': step.floorTom = 3; break;
                case 'f': step.floorTom = 2; break;
                default:  step.floorTom = 0; break;
            }
        }

        const char c = charAt (cymbal, s);

        // The cymbal is the last part of a step, so continuing here skips nothing else.
        if (c == '.')
        {
            step.cymbalKind = DrumStep::none;
            step.cymbalLevel = 0;
            continue;
        }

        // Anything that is neither open nor a crash is a closed hit, ghost notes included.
        step.cymbalKind = (c == 'O' || c == 'o') ? DrumStep::open : c == 'c' ? DrumStep::crash : DrumStep::closed;
        // Not levelOf, because a crash is always an accent here, where levelOf would give c a 2.
        // The row c...x...x...x... yields one crash at level 3 and three closed hits at level 2.
        step.cymbalLevel = (c == 'c' || c == 'F' || c == 'H' || c == 'O' || c == 'X') ? 3 : c == 'g' ? 1 : 2;
    }

    return bar;
}

Pattern parsePattern (const BeatRow& row)
{
    Pattern p;
    // One divided row is enough for two variants; the undivided rows are then repeated in both. A
    // kick row with a bar over a plain snare row gives two kick patterns with the same snare.
    const bool twoVariants = juce::String (row.grooveKick).containsChar ('|')
                          || juce::String (row.grooveSnare).containsChar ('|')
                          || juce::String (row.grooveCymbal).containsChar ('|');
    p.variantCount = twoVariants ? 2 : 1;

    for (int j = 0; j < p.variantCount; ++j)
    {
        // The strings are kept in named variables because parseBar receives pointers into them,
        // which must stay valid until it returns.
        const auto kick = rowPart (row.grooveKick, j);
        const auto snare = rowPart (row.grooveSnare, j);
        const auto cymbal = rowPart (row.grooveCymbal, j);
        p.groove[(size_t) j] = parseBar (kick.toRawUTF8(), snare.toRawUTF8(), nullptr, cymbal.toRawUTF8());
    }

    p.fill = parseBar (row.fillKick, row.fillSnare, row.fillToms, row.fillCymbal);
    p.ride = row.ride;
    p.shuffle = row.shuffle;
    // Searches the whole text of the row, so an open hat in either variant counts.
    p.hasOpenHat = juce::String (row.grooveCymbal).containsAnyOf ("Oo");
    return p;
}

std::array<Pattern, numCommonBeats> buildCommonBeats()
{
    std::array<Pattern, numCommonBeats> t;
    // Row i becomes pattern i, which the index arithmetic in commonBeat relies on.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = parsePattern (commonRows[i]);
    return t;
}

std::array<Pattern, numGenreBeats> buildGenreBeats()
{
    std::array<Pattern, numGenreBeats> t;
    // Keeps the rows' order, so genreRows has to be laid out as rowIndex counts.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = parsePattern (genreRows[i]);
    return t;
}

// A number outside 1 to 10 is clamped, so the index stays within the twenty patterns: chorus
// number 3 is pattern 12.
const Pattern& commonBeat (bool chorus, int number)
{
    return tables().common[(size_t) ((chorus ? 10 : 0) + clampNumber (number) - 1)];
}

const Pattern& genreBeat (int genre, bool chorus, int number)
{
    return tables().genre[(size_t) rowIndex (genre, chorus, number)];
}

// The outputs are written only on a match and keep the caller's values otherwise. Id 174 stands at
// position 13, hence chorus number 4.
bool findCommonBeat (int styleId, bool& chorus, int& number)
{
    const auto& ids = commonBeatIds();

    for (int position = 0; position < numCommonBeats; ++position)
    {
        if (ids[(size_t) position] == styleId)
        {
            chorus = position > 9;
            number = position % 10 + 1;
            return true;
        }
    }

    return false;
}

// A linear search, comparing ids until one matches; as above, a miss leaves the outputs alone.
bool findGenreBeat (int styleId, int& genre, bool& chorus, int& number)
{
    for (const auto& entry : genreBeatIds())
    {
        if (entry.styleId == styleId)
        {
            genre = entry.genre;
            chorus = entry.chorus != 0;
            number = entry.number;
            return true;
        }
    }

    return false;
}

// Null for an id in neither table, so callers must check before using the result.
const Pattern* patternForStyle (int styleId)
{
    bool chorus = false;
    int number = 1, genre = 0;

    if (findCommonBeat (styleId, chorus, number))
        return &commonBeat (chorus, number);

    if (findGenreBeat (styleId, genre, chorus, number))
        return &genreBeat (genre, chorus, number);

    return nullptr;
}

//==============================================================================
juce::String genreName (int genre)
{
    // An invalid genre falls back to the first name, Rock.
    return genreNames[genre >= 0 && genre < numGenres ? genre : 0];
}

juce::String commonBeatTitle (int number)
{
    static const char* const titles[10] = { "Straight rock", "Four on floor", "Half time", "Driving 16ths",
                                            "Reference ride", "Offbeat hats", "Syncopated kick", "Shuffle",
                                            "Quarter pulse", "Busy backbeat" };
    return titles[clampNumber (number) - 1];
}

namespace
{
    // Listed by genre number, not in menu order, because displayName indexes it with rowIndex:
    // entry 52 is "Metal 3 Chorus". The nesting of the loops must match that formula.
    const juce::StringArray& genreBeatNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray list;
            for (int genre = 0; genre < numGenres; ++genre)
                for (int chorus = 0; chorus < 2; ++chorus)
                    for (int number = 1; number <= 10; ++number)
                        list.add (genreName (genre) + " " + juce::String (number) + (chorus ? " Chorus" : " Verse"));
            return list;
        }();

        return names;
    }

    // Ten verses and then ten choruses, as in commonRows, so entry 12 is "Common 3 Chorus".
    const juce::StringArray& commonBeatNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray list;
            for (int chorus = 0; chorus < 2; ++chorus)
                for (int number = 1; number <= 10; ++number)
                    list.add ("Common " + juce::String (number) + (chorus ? " Chorus" : " Verse"));
            return list;
        }();

        return names;
    }
}

juce::String displayName (int styleId)
{
    bool chorus = false;
    int number = 1, genre = 0;

    if (findCommonBeat (styleId, chorus, number))
        return commonBeatNames()[(chorus ? 10 : 0) + number - 1];

    if (findGenreBeat (styleId, genre, chorus, number))
        return genreBeatNames()[rowIndex (genre, chorus, number)];

    if (styleId == metronomeStyle)
        return "Metronome";

    // An unknown id is shown as the first genre beat, "Rock 1 Verse".
    return genreBeatNames()[0];
}

juce::String category (int styleId)
{
    bool chorus = false;
    int number = 1, genre = 0;

    // Common beats are not looked up: they reach the last return, and so does any unknown id.
    if (findGenreBeat (styleId, genre, chorus, number))
        return genreName (genre);

    if (styleId == metronomeStyle)
        return "Practice";

    return "Common Beats";
}

juce::String describe (int styleId)
{
    bool chorus = false;
    int number = 1, genre = 0;

    if (findCommonBeat (styleId, chorus, number))
        return commonBeatTitle (number);

    // The metronome has no pattern to describe; an unknown id gets the same text.
    if (! findGenreBeat (styleId, genre, chorus, number))
        return "Quarter-note click";

    const auto& p = genreBeat (genre, chorus, number);
    // The text is derived from the first variant only, so a ghost note found just in the second is
    // not mentioned.
    const auto& bar = p.groove[0];
    bool openHat = false, ghostSnare = false, pickups = false;
    int cymbalSteps = 0;

    for (int s = 0; s < 16; ++s)
    {
        const auto& step = bar[(size_t) s];
        openHat = openHat || step.cymbalKind == DrumStep::open;
        ghostSnare = ghostSnare || step.snare == 1;
        // Quarter notes fall on steps 0, 4, 8 and 12; a kick on any other step counts as a pickup.
        pickups = pickups || (step.kick > 0 && s % 4 != 0);
        cymbalSteps += step.cymbalKind != DrumStep::none ? 1 : 0;
    }

    // The ride flag takes precedence, so a ride pattern with open hits is still called "Ride".
    juce::String text = p.ride ? "Ride" : openHat ? "Open hats" : "Hi-hat";

    // A shuffle is named without a note value. Otherwise the number of cymbal steps decides: 16
    // hits give 16ths, the 8 of x.x.x.x.x.x.x.x. give 8ths, and 4 or fewer give quarters.
    if (p.shuffle)
        text << " shuffle";
    else
        text << (cymbalSteps > 8 ? " 16ths" : cymbalSteps > 4 ? " 8ths" : " quarters");

    // At most one of the two remarks is added, and ghost notes win over pickups.
    if (ghostSnare)
        text << ", ghost snare";
    else if (pickups)
        text << ", kick pickups";

    return text;
}

// The menu runs common beats, genre beats, metronome. A negative index gives the first common
// beat, id 25; index numCommonBeats gives the first genre entry, id 0; anything past the genre
// beats gives the metronome.
int styleForMenuIndex (int index)
{
    if (index < numCommonBeats)
        return commonBeatIds()[(size_t) juce::jmax (index, 0)];

    if (index < numCommonBeats + numGenreBeats)
        return genreBeatIds()[(size_t) (index - numCommonBeats)].styleId;

    return metronomeStyle;
}
}
