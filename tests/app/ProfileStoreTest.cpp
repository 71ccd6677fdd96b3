// The data root, the active profile and the media root, resolved under a
// private home folder.

#include "AppTestHome.h"
#include "app/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST (ProfileStore, FreshHomeGetsTheDataRootProfileAndMediaFolders)
{
    // This call comes first because it creates the folders that the checks below look for.
    const auto profile = ProfileStore::getActiveProfileFolder();

    EXPECT_EQ (ProfileStore::getDataRoot(), apptest::dataRoot());
    EXPECT_EQ (profile, apptest::dataRoot().getChildFile ("Profiles/Default"));
    EXPECT_TRUE (profile.isDirectory());
    EXPECT_TRUE (apptest::documentsRoot().isDirectory());
    EXPECT_TRUE (apptest::documentsRoot().getChildFile ("Backups").isDirectory());
    // There is no storage.xml yet, and without one the media root is the documents folder.
    EXPECT_EQ (ProfileStore::getMediaFolder(), apptest::documentsRoot());
    EXPECT_EQ (getSharedDataRoot(), apptest::dataRoot());
}

TEST (ProfileStore, ProfileNames)
{
    struct Case { const char* name; bool valid; };
    // Windows device names are refused in either case and even with an extension, as in "con.txt".
    // The devices run from 1 to 9, so COM0 and COM10 are ordinary names. Spaces at either end, a
    // final dot and path separators are refused as well.
    const Case cases[] = {
        { "Default", true }, { "Ann's rig", true }, { "Live.2024", true },
        { "", false }, { " Default", false }, { "Default ", false },
        { ".", false }, { "..", false }, { "../Other", false }, { "a/b", false }, { "a\\b", false },
        { "Name.", false }, { "CON", false }, { "con.txt", false }, { "com1", false }, { "LPT9", false },
        { "COM0", true }, { "COM10", true }, { "a:b", false }, { "x?y", false }, { "tab\there", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProfileStore::isValidProfileName (c.name), c.valid) << "'" << c.name << "'";

    // The longest name allowed has 128 characters.
    EXPECT_TRUE (ProfileStore::isValidProfileName (juce::String::repeatedString ("p", 128)));
    EXPECT_FALSE (ProfileStore::isValidProfileName (juce::String::repeatedString ("p", 129)));
    // An invalid name gives an empty File instead of a path, so "../x" cannot lead out of the
    // profiles folder.
    EXPECT_EQ (ProfileStore::getProfileFolder ("../x"), juce::File());
}

TEST (ProfileStore, ActiveProfileFallsBackToDefault)
{
    const auto record = ProfileStore::getDataRoot().getChildFile ("active_profile.txt");
    ProfileStore::getProfilesFolder().getChildFile ("Stage").createDirectory();

    struct Case { const char* text; const char* active; };
    // Surrounding spaces and line ends are trimmed before the name is judged. Invalid names fall
    // back to Default, and so does "Missing", a valid name without a folder. "Stage." shows that a
    // bad name is not repaired into the profile it resembles.
    const Case cases[] = {
        { "  Default \r\n", "Default" },
        { "Stage\n", "Stage" },
        { "../Other", "Default" },
        { "CON", "Default" },
        { "com1", "Default" },
        { "Stage.", "Default" },
        { "Missing", "Default" },
    };

    for (const auto& c : cases)
    {
        // The record is changed directly, so the name has to be read again at each call and not
        // kept from the last one.
        record.replaceWithText (c.text);
        EXPECT_EQ (ProfileStore::getActiveProfileName(), juce::String (c.active)) << c.text;
    }

    ProfileStore::setActiveProfileName ("Stage");
    EXPECT_EQ (record.loadFileAsString(), "Stage");
    EXPECT_EQ (ProfileStore::getActiveProfileFolder(), ProfileStore::getProfilesFolder().getChildFile ("Stage"));

}

TEST (ProfileStore, MediaRootFromStorageSettings)
{
    const auto storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    TempFolder media;

    // The path has a space on either side inside the attribute, and both must be trimmed.
    storage.replaceWithText ("<Storage mediaFolder=\" " + media.get().getFullPathName() + " \"/>");
    EXPECT_EQ (ProfileStore::getMediaFolder(), media.get());
    EXPECT_FALSE (isMediaFolderMissing());

    // An absent folder is still the media root, and reported missing.
    storage.replaceWithText ("<Storage mediaFolder=\"" + (media / "gone").getFullPathName() + "\"/>");
    // The stored choice holds even when the folder is gone. The media root does not switch to the
    // documents folder.
    EXPECT_EQ (ProfileStore::getMediaFolder(), media / "gone");
    EXPECT_TRUE (isMediaFolderMissing());

    // A relative path, the root of the file system, broken XML and an empty file: each counts as
    // no setting, so the documents folder applies and nothing is reported missing.
    for (auto* ignored : { "<Storage mediaFolder=\"Music/Tonmarr\"/>", "<Storage mediaFolder=\"/\"/>", "<Storage", "" })
    {
        storage.replaceWithText (ignored);
        EXPECT_EQ (ProfileStore::getMediaFolder(), apptest::documentsRoot()) << ignored;
        EXPECT_FALSE (isMediaFolderMissing()) << ignored;
    }

    storage.replaceWithText ("<Storage mediaFolder=\"" + ProfileStore::getDataRoot().getFullPathName() + "\"/>");
    // The data root is refused as the media root, although it exists and the path is absolute.
    EXPECT_EQ (ProfileStore::getMediaFolder(), apptest::documentsRoot());

    // A demo profile keeps its media in its own folder whatever storage.xml says.
    storage.replaceWithText ("<Storage mediaFolder=\"" + (media / "gone").getFullPathName() + "\"/>");
    // The presence of this file in the active profile's folder is what makes it a demo profile.
    const auto demoMarker = ProfileStore::getActiveProfileFolder().getChildFile ("demo_profile.xml");
    demoMarker.replaceWithText ("<Demo/>");
    EXPECT_TRUE (isDemoProfile());
    EXPECT_EQ (ProfileStore::getMediaFolder(), ProfileStore::getActiveProfileFolder().getChildFile ("Media"));
    // The stored folder is still absent, but a demo profile is not judged by it.
    EXPECT_FALSE (isMediaFolderMissing());

    demoMarker.deleteFile();
    storage.deleteFile();
}

TEST (ProfileStore, MediaSubfoldersTakeInWhatTheOlderInstallationsFolderHeld)
{
    const auto storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    TempFolder media, elsewhere;
    storage.replaceWithText ("<Storage mediaFolder=\"" + media.get().getFullPathName() + "\"/>");

    // Returns whether both steps worked, so that a setup failure stops the test at once and is not
    // taken for a file that was not carried over.
    const auto put = [] (const juce::File& file, const juce::String& text)
    {
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
    };

    const auto legacy = DataRoot::configHome().getChildFile ("Strumhall/Recordings");
    ASSERT_TRUE (put (legacy.getChildFile ("Old Take.wav"), "old"));
    ASSERT_TRUE (put (legacy.getChildFile ("Blue Moon/Blue Moon - Take 1.wav"), "song"));
    ASSERT_TRUE (put (legacy.getChildFile ("Kept.wav"), "legacy"));
    // The same name with other text in both places, to show which of the two survives.
    ASSERT_TRUE (put (media / "Recordings/Kept.wav", "new"));
    ASSERT_TRUE (put (elsewhere / "outside.wav", "outside"));
    ASSERT_TRUE (elsewhere.get().createSymbolicLink (legacy.getChildFile ("Link"), true));

    // Asking for the subfolder is what brings the old files in. No separate call is needed, so the
    // checks below depend on this line.
    const auto recordings = mediaSubfolder ("Recordings");
    EXPECT_EQ (recordings, media / "Recordings");
    EXPECT_EQ (recordings.getChildFile ("Old Take.wav").loadFileAsString(), "old");
    EXPECT_EQ (recordings.getChildFile ("Blue Moon/Blue Moon - Take 1.wav").loadFileAsString(), "song");
    EXPECT_EQ (recordings.getChildFile ("Kept.wav").loadFileAsString(), "new") << "never overwritten";
    EXPECT_FALSE (recordings.getChildFile ("Link").exists()) << "links are not followed";
    EXPECT_TRUE (legacy.getChildFile ("Old Take.wav").existsAsFile()) << "the old folder stays";
    // The older installation had no Loops folder, and the subfolder is still created.
    EXPECT_TRUE (mediaSubfolder ("Loops").isDirectory());

    // A missing media root: the path, and nothing created.
    storage.replaceWithText ("<Storage mediaFolder=\"" + (media / "gone").getFullPathName() + "\"/>");
    EXPECT_EQ (mediaSubfolder ("Recordings"), media / "gone/Recordings");
    // Creating the path would make an absent media root look present, hiding that it is missing.
    EXPECT_FALSE ((media / "gone").exists());

    // A demo profile keeps to its own media.
    const auto demoMarker = ProfileStore::getActiveProfileFolder().getChildFile ("demo_profile.xml");
    demoMarker.replaceWithText ("<Demo/>");
    const auto demo = mediaSubfolder ("Recordings");
    EXPECT_EQ (demo, ProfileStore::getActiveProfileFolder().getChildFile ("Media/Recordings"));
    EXPECT_TRUE (demo.isDirectory());
    // Old recordings go into the user's own media only, even though the legacy folder is still
    // full at this point.
    EXPECT_FALSE (demo.getChildFile ("Old Take.wav").exists());

    demoMarker.deleteFile();
    storage.deleteFile();
    // The parent is the whole Strumhall folder. Left in place, it would be carried over wherever a
    // media subfolder is asked for later in the same home.
    legacy.getParentDirectory().deleteRecursively();
}

TEST (ProfileStore, SharedDataRootFollowsAnOlderInstallation)
{
    TempFolder home;
    // Gives this test a home of its own within the process, so the folders it makes are the only
    // ones that can decide the answer.
    ScopedEnv homeEnv ("HOME", home.get().getFullPathName());
    ScopedEnv configEnv ("XDG_CONFIG_HOME", (home / ".config").getFullPathName());

    EXPECT_EQ (getSharedDataRoot(), home / ".config/Tonmarr");

    (home / "Documents/Tonmarr/Profiles").createDirectory();
    // An old Profiles folder is enough to switch the answer, even an empty one.
    EXPECT_EQ (getSharedDataRoot(), home / "Documents/Tonmarr");

    // Resolving the data root moves the old Profiles folder into the application-data folder.
    (home / "Documents/Tonmarr/Profiles/Default/presets.xml").create();
    EXPECT_EQ (ProfileStore::resolveDataRoot(), home / ".config/Tonmarr");
    EXPECT_TRUE ((home / ".config/Tonmarr/Profiles/Default/presets.xml").existsAsFile());
    EXPECT_FALSE ((home / "Documents/Tonmarr/Profiles").exists());
    // With the old Profiles folder gone, the shared root points to the new place again, so both
    // functions agree after the move.
    EXPECT_EQ (getSharedDataRoot(), home / ".config/Tonmarr");
    EXPECT_EQ (ProfileStore::resolveDataRoot(), home / ".config/Tonmarr");

    // Without XDG_CONFIG_HOME the folder is ~/.config.
    ScopedEnv unset ("XDG_CONFIG_HOME", "");
    // An empty variable counts as unset, and the folder is then built from HOME.
    EXPECT_EQ (getUserAppDataFolder(), home / ".config");
}

TEST (ProfileStore, RecordsTheApplicationLocationOnlyWhenItChanged)
{
    const auto record = getSharedDataRoot().getChildFile ("app_location.txt");
    TempFolder temp;
    const auto exe = temp / "Tonmarr";
    exe.replaceWithText ("#!");

    recordAppLocation (exe);
    EXPECT_EQ (record.loadFileAsString(), exe.getFullPathName());

    // juce::Time counts months from 0, so this is 1 January 2020. A date well in the past makes a
    // rewrite visible, since that would set the time to now.
    const auto written = juce::Time (2020, 0, 1, 0, 0);
    record.setLastModificationTime (written);
    recordAppLocation (exe);
    // The text would be the same either way, so only the unchanged time proves that the second
    // call wrote nothing.
    EXPECT_EQ (record.getLastModificationTime(), written);

    recordAppLocation (temp / "missing");
    // A program file that does not exist is not recorded, and the last good location stays.
    EXPECT_EQ (record.loadFileAsString(), exe.getFullPathName());
}
