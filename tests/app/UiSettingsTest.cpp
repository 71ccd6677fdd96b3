// The UI settings store on the active profile's ui_settings.xml.

#include "AppTestHome.h"
#include "app/UiSettings.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

namespace
{
    // The attributes go into the XML as they stand, so they must already be quoted and escaped.
    // Writing past the setters lets a test store values that a setter would have changed.
    void writeSettings (const juce::String& attributes)
    {
        SafeFile::writeText (UiSettings::getFile(), "<?xml version=\"1.0\"?>\n<UiSettings " + attributes + "/>\n");
    }
}

TEST (UiSettings, DefaultsWithoutAFile)
{
    EXPECT_FALSE (UiSettings::fileExists());
    EXPECT_TRUE (UiSettings::getTunerMute());
    EXPECT_TRUE (UiSettings::getUpdateAutoCheck());
    EXPECT_TRUE (UiSettings::getShowPluginSceneLetters());
    EXPECT_FALSE (UiSettings::getAlwaysOnTop());
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 1.0f);
    EXPECT_EQ (UiSettings::getLastUpdateCheck(), 0);
    EXPECT_TRUE (UiSettings::getKeysRigEnabled (true));
    EXPECT_EQ (UiSettings::getJamWindowSize (900, 600).width, 900);
    EXPECT_FALSE (UiSettings::hasWelcomeCompleted());
    // Checked again at the end because reading a default must not create the file.
    EXPECT_FALSE (UiSettings::fileExists());
}

TEST (UiSettings, ClampsAndListsAreReadAndWrittenByTheRules)
{
    // Out-of-range scales are limited on reading: 3 becomes 1.75 and 0.5 becomes 0.85. The list
    // loses its duplicate, the non-number and the negative entry, leaving just 3. The presence of
    // welcomeCompleted counts, even with the value 0, and the time needs 64 bits.
    writeSettings ("scale=\"3\" jamSidebarScale=\"0.5\" drumFavorites=\"3,3,x,-1\" welcomeCompleted=\"0\" lastUpdateCheck=\"1700000000123\"");
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 1.75f);
    EXPECT_FLOAT_EQ (UiSettings::getJamSidebarScale(), 0.85f);
    EXPECT_EQ (UiSettings::getDrumFavorites(), juce::Array<int> { 3 });
    EXPECT_TRUE (UiSettings::hasWelcomeCompleted());
    EXPECT_EQ (UiSettings::getLastUpdateCheck(), 1700000000123LL);

    UiSettings::setScale (0.5f);
    UiSettings::setDrumFavorites ({ 5, -2, 5, 7 });
    UiSettings::setJamWorkspace (1);
    // Reads the stored attributes instead of the getters, to prove that the setters clean values
    // before saving: 0.5 is stored as 0.75, and 5, -2, 5, 7 as "5,7" in first-seen order.
    const auto xml = UiSettings::load();
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("scale"), 0.75);
    EXPECT_EQ (xml->getStringAttribute ("drumFavorites"), "5,7");
    EXPECT_EQ (xml->getStringAttribute ("jamWorkspace"), "1");
    EXPECT_EQ (xml->getStringAttribute ("welcomeCompleted"), "0");   // other keys untouched
}

TEST (UiSettings, AnUnchangedValueDoesNotRewriteTheFile)
{
    UiSettings::setTunerVisible (true);
    const auto file = UiSettings::getFile();
    const auto written = juce::Time (2001, 0, 1, 0, 0);
    // With the file dated years back, even a rewrite within the same clock tick would show as a
    // changed time.
    file.setLastModificationTime (written);

    UiSettings::setTunerVisible (true);
    EXPECT_EQ (file.getLastModificationTime(), written);

    UiSettings::setTunerVisible (false);
    EXPECT_NE (file.getLastModificationTime(), written);
    EXPECT_FALSE (UiSettings::getTunerVisible());
}

TEST (UiSettings, LegacyJamLoopFolderMovesIntoTheStore)
{
    const auto legacy = UiSettings::getFile().getSiblingFile ("jam_loop_folder.txt");
    legacy.replaceWithText ("  /music/loops \n");

    EXPECT_EQ (UiSettings::getJamLoopFolder(), "/music/loops");
    EXPECT_FALSE (legacy.exists());
    EXPECT_EQ (UiSettings::load()->getStringAttribute ("jamLoopFolder"), "/music/loops");
    // The old text file is gone by now, so this second read can be answered only from the store.
    EXPECT_EQ (UiSettings::getJamLoopFolder(), "/music/loops");
}

TEST (UiSettings, LegacyJamLoopFolderStaysWhenTheStoreCannotBeSaved)
{
    // A folder in the file's place makes every save fail.
    const auto legacy = UiSettings::getFile().getSiblingFile ("jam_loop_folder.txt");
    legacy.replaceWithText ("/music/loops");
    ASSERT_TRUE (UiSettings::getFile().createDirectory());

    // The folder is still returned although it could not be saved, and the old file must survive
    // as its only copy.
    EXPECT_EQ (UiSettings::getJamLoopFolder(), "/music/loops");
    EXPECT_TRUE (legacy.existsAsFile());
}

TEST (UiSettings, AnUnreadableFileIsSetAsideBeforeTheNextSetter)
{
    const auto file = UiSettings::getFile();
    SafeFile::writeText (file, "<UiSettings scale=\"1.2\" broken");

    // The broken text does contain a scale of 1.2, but nothing is salvaged from it: the default is
    // returned.
    EXPECT_FLOAT_EQ (UiSettings::getScale(), 1.0f);
    UiSettings::setMiniMode (true);

    const auto aside = file.getSiblingFile ("ui_settings_unreadable.xml");
    EXPECT_EQ (aside.loadFileAsString(), "<UiSettings scale=\"1.2\" broken");
    EXPECT_TRUE (UiSettings::getMiniMode());
}

TEST (UiSettings, ScaleFunctions)
{
    // Height is the tighter side here: 1040 / 640 is about 1.63, 1920 / 700 about 2.74. In the
    // next case both ratios are below 0.75, so the lower limit wins over fitting the area.
    EXPECT_NEAR (defaultUiScaleForArea ({ 0, 0, 1920, 1040 }, 700, 640), 992.0f / 640.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (defaultUiScaleForArea ({ 0, 0, 800, 600 }, 1400, 1200), 0.75f);

    ScaledWindowSize size;
    // The scale is limited to 1.75 first, then 401 * 1.75 = 701.75 gives 702. A base of 0 still
    // yields a usable width: 1 * 1.75 rounds to 2.
    size.setBaseSize (0, 401);
    EXPECT_FLOAT_EQ (size.setScale (2.0f), 1.75f);
    EXPECT_EQ (size.getWidth(), 2);
    EXPECT_EQ (size.getHeight(), 702);
}
