// The My Beats folder read and written through its files: listing, identity,
// favourites, renames and deletes.

#include "jam/MyBeatsStore.h"
#include "support/BeatJson.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace
{
// Builds a valid beat with a chosen identity. The reader must accept it, so a later refusal by the
// store has to come from what that test changed.
BeatProject beatWith (const juce::String& id, const juce::String& title)
{
    auto text = testsupport::beatJson (testsupport::silentGrid(), testsupport::silentGrid(), 0.0, 4, title);
    text = text.replace ("\"id\":\"test\"", "\"id\":\"" + id + "\"");
    BeatProject beat;
    EXPECT_EQ (readBeatProject (text, beat), juce::String());
    return beat;
}

// Lists files of any extension, markers included, but not those in sub-folders. Sorted, because a
// directory gives its files in no fixed order.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
}

TEST (MyBeatsStore, SavesUnderAFreshUuidAndListsByTitle)
{
    TempFolder temp;
    const auto folder = temp / "My Beats";
    ASSERT_FALSE (folder.exists());

    // Saved as zebra, Alpha, middle with the ids b, a, c. Order of saving would list zebra first,
    // and order of id would give Alpha, zebra, middle; only order of title gives the result
    // expected below.
    EXPECT_EQ (MyBeatsStore::save (folder, beatWith ("b", "zebra"), false), juce::String());
    EXPECT_EQ (MyBeatsStore::save (folder, beatWith ("a", "Alpha"), false), juce::String());
    EXPECT_EQ (MyBeatsStore::save (folder, beatWith ("c", "middle"), false), juce::String());

    const auto names = fileNames (folder);
    ASSERT_EQ (names.size(), 3);
    // The 32 question marks fix the length, and the second test allows lower-case hex digits only:
    // a UUID without dashes.
    for (const auto& name : names)
        EXPECT_TRUE (name.matchesWildcard ("????????????????????????????????.json", false)
                     && name.substring (0, 32).containsOnly ("0123456789abcdef")) << name;

    const auto beats = MyBeatsStore::list (folder);
    ASSERT_EQ (beats.size(), 3u);
    EXPECT_EQ (beats[0].title, "Alpha");
    EXPECT_EQ (beats[1].title, "middle");
    EXPECT_EQ (beats[2].title, "zebra");

    // The file holds the beat's one-line text, no byte-order mark.
    const auto file = MyBeatsStore::find (folder, beatWith ("a", "Alpha"));
    // Saving writes the beat's JSON unchanged, so the file's text equals what the listing read.
    EXPECT_EQ (file.loadFileAsString(), beats[0].json);
    EXPECT_NE ((uint8_t) file.loadFileAsString()[0], 0xef);
}

TEST (MyBeatsStore, SkipsOversizedInvalidAndForeignFiles)
{
    TempFolder temp;
    const auto folder = temp.get();
    ASSERT_EQ (MyBeatsStore::save (folder, beatWith ("one", "One"), false), juce::String());

    // A beat padded past 64 KB, a broken file, a beat under another extension
    // and one in a sub-folder are all ignored, and left alone.
    auto big = beatWith ("big", "Big").json;
    // Padding the author field leaves the text a well-formed beat, so its size of over 64 KB is
    // the one reason to skip it.
    big = big.replace ("\"author\":\"\"", "\"author\":\"" + juce::String::repeatedString ("x", 70000) + "\"");
    ASSERT_TRUE (folder.getChildFile ("big.json").replaceWithText (big));
    ASSERT_TRUE (folder.getChildFile ("broken.json").replaceWithText ("{\"id\":"));
    // A valid beat again: here the extension alone rules it out.
    ASSERT_TRUE (folder.getChildFile ("other.txt").replaceWithText (beatWith ("txt", "Text").json));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub").getChildFile ("deep.json").replaceWithText (beatWith ("deep", "Deep").json));

    const auto beats = MyBeatsStore::list (folder);
    ASSERT_EQ (beats.size(), 1u);
    EXPECT_EQ (beats[0].title, "One");
    EXPECT_TRUE (folder.getChildFile ("big.json").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("broken.json").existsAsFile());
    // The title search passes over the same files as the listing, so a skipped beat does not block
    // its title.
    EXPECT_FALSE (MyBeatsStore::hasTitle (folder, "Big"));
}

TEST (MyBeatsStore, IdentityDecidesTheFileAndRefusesASecondCopy)
{
    TempFolder temp;
    const auto folder = temp.get();
    ASSERT_EQ (MyBeatsStore::save (folder, beatWith ("same", "First"), false), juce::String());
    // The title differs from the saved one and the file is still found, since find compares the
    // identity alone. It also returns a path for unknown beats, so existsAsFile is what tells
    // whether the beat is there.
    const auto file = MyBeatsStore::find (folder, beatWith ("same", "Other title"));
    EXPECT_TRUE (file.existsAsFile());

    EXPECT_EQ (MyBeatsStore::save (folder, beatWith ("same", "Second"), false),
               "A beat with this identity already exists in My Beats.");
    // The last argument allows replacing. The beat goes into the file it already had, so the count
    // stays at one.
    EXPECT_EQ (MyBeatsStore::save (folder, beatWith ("same", "Second"), true), juce::String());
    EXPECT_EQ (fileNames (folder).size(), 1);
    EXPECT_EQ (MyBeatsStore::list (folder)[0].title, "Second");

    // Unknown ids get a new name on every call.
    EXPECT_NE (MyBeatsStore::find (folder, beatWith ("x", "X")), MyBeatsStore::find (folder, beatWith ("x", "X")));

    // Of two files with one id, the first by name counts.
    ASSERT_TRUE (folder.getChildFile ("0000.json").replaceWithText (beatWith ("same", "Copy").json));
    EXPECT_EQ (MyBeatsStore::find (folder, beatWith ("same", "")).getFileName(), "0000.json");

    // The whole title is compared, trimmed and without regard to case, so "secon" is no match.
    // "Second" is found even though find now prefers the other file with this identity.
    EXPECT_TRUE (MyBeatsStore::hasTitle (folder, "  second "));
    EXPECT_FALSE (MyBeatsStore::hasTitle (folder, "secon"));

    BeatProject invalid;
    invalid.json = "{}";
    // Permission to replace does not skip the check of the beat itself: save refuses JSON that is
    // no beat.
    EXPECT_EQ (MyBeatsStore::save (folder, invalid, true), juce::String (invalidBeatMessage));
}

TEST (MyBeatsStore, FavouritesLiveInAFileBesideTheBeat)
{
    TempFolder temp;
    const auto folder = temp.get();
    const auto beat = beatWith ("fav", "Fav");
    // A favourite needs a saved beat, otherwise its marker would stand beside nothing. An empty
    // string means success here as in the store's other calls.
    EXPECT_EQ (MyBeatsStore::setFavorite (folder, beat, true), "This beat is no longer in My Beats.");

    ASSERT_EQ (MyBeatsStore::save (folder, beat, false), juce::String());
    EXPECT_FALSE (MyBeatsStore::isFavorite (folder, beat));
    EXPECT_EQ (MyBeatsStore::setFavorite (folder, beat, true), juce::String());

    // The marker shares the beat file's base name, so it belongs to the file and not to the title.
    const auto marker = MyBeatsStore::find (folder, beat).withFileExtension (".favorite");
    EXPECT_EQ (marker.loadFileAsString(), "favorite");
    EXPECT_TRUE (MyBeatsStore::isFavorite (folder, beat));

    EXPECT_EQ (MyBeatsStore::setFavorite (folder, beat, false), juce::String());
    EXPECT_FALSE (marker.exists());
    // Taking away a mark that is not there counts as success.
    EXPECT_EQ (MyBeatsStore::setFavorite (folder, beat, false), juce::String());
}

TEST (MyBeatsStore, RenameTrimsAndRefusesBadNames)
{
    TempFolder temp;
    const auto folder = temp.get();
    const auto beat = beatWith ("r", "Old");
    ASSERT_EQ (MyBeatsStore::save (folder, beat, false), juce::String());
    const auto file = MyBeatsStore::find (folder, beat);
    // Kept to show that a refused name leaves the file's text as it was.
    const auto before = file.loadFileAsString();

    // Empty, empty once trimmed, one character over the limit of 160, and three control characters
    // that would break a name of one line.
    for (const auto& bad : { juce::String(), juce::String ("   "), juce::String::repeatedString ("n", 161),
                             juce::String ("a\tb"), juce::String ("a\nb"), juce::String ("a\rb") })
    {
        EXPECT_EQ (MyBeatsStore::rename (folder, beat, bad), "Use a name between 1 and 160 characters on one line.");
        EXPECT_EQ (file.loadFileAsString(), before);
    }

    EXPECT_EQ (MyBeatsStore::rename (folder, beat, "  New name  "), juce::String());
    // Renaming rewrites the beat in place. A new file name would part it from its favourite
    // marker.
    EXPECT_EQ (MyBeatsStore::find (folder, beat), file);
    const auto beats = MyBeatsStore::list (folder);
    ASSERT_EQ (beats.size(), 1u);
    EXPECT_EQ (beats[0].title, "New name");
    EXPECT_EQ (MyBeatsStore::idOf (beats[0]), "r");
    // The time of the change depends on the clock, so the test looks no further than the first
    // digit of the year.
    EXPECT_NE (beats[0].json.indexOf ("\"modifiedAt\":\"2"), -1) << beats[0].json;
    // 160 characters is the longest name allowed, the other side of the 161 refused above.
    EXPECT_EQ (MyBeatsStore::rename (folder, beat, juce::String::repeatedString ("n", 160)), juce::String());

    // Unlike remove, rename reports a missing beat, since there is nothing to carry the new name.
    EXPECT_EQ (MyBeatsStore::rename (folder, beatWith ("gone", "Gone"), "Name"), "This beat is no longer in My Beats.");
}

TEST (MyBeatsStore, DeleteTakesTheFavouriteAlongAndAMissingBeatIsNoError)
{
    TempFolder temp;
    const auto folder = temp.get();
    const auto beat = beatWith ("d", "Doomed");
    ASSERT_EQ (MyBeatsStore::save (folder, beat, false), juce::String());
    ASSERT_EQ (MyBeatsStore::setFavorite (folder, beat, true), juce::String());
    // The beat and its marker.
    ASSERT_EQ (fileNames (folder).size(), 2);

    EXPECT_EQ (MyBeatsStore::remove (folder, beat), juce::String());
    EXPECT_TRUE (fileNames (folder).isEmpty());
    // The beat is already gone, which is what the caller wanted, so a repeated delete succeeds.
    EXPECT_EQ (MyBeatsStore::remove (folder, beat), juce::String());
}

TEST (MyBeatsStore, RetitledCopyGetsANewIdentity)
{
    const auto beat = beatWith ("orig", "Title");
    BeatProject copy;
    // Passing true asks for a new identity; the result goes into the last argument. Without an
    // identity of its own, the copy would be refused by save as a beat that already exists.
    ASSERT_EQ (MyBeatsStore::retitled (beat, "Copy", true, copy), juce::String());
    EXPECT_EQ (copy.title, "Copy");
    EXPECT_NE (MyBeatsStore::idOf (copy), "orig");
    // 32 characters, as long as the file names the store makes.
    EXPECT_EQ (MyBeatsStore::idOf (copy).length(), 32);
    EXPECT_EQ (copy.groove, beat.groove);
}
