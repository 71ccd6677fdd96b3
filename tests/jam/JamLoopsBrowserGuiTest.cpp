// The LOOPS tree on a real loop folder: the folder setting, the rows listed
// off the message thread, folders opened on a click, a search opening the
// way to the matching files.

#include "app/ProfileStore.h"
#include "app/UiSettings.h"
#include "jam/JamLoopsBrowser.h"
#include "support/BareDisplay.h"
#include "support/TestSupport.h"
#include "JamTestFolders.h"
#include <gtest/gtest.h>

using testsupport::pumpUntil;
using testsupport::TempFolder;

namespace
{
void touch (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}

juce::StringArray rows (juce::TreeViewItem& item)
{
    juce::StringArray out;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        out.add (item.getSubItem (i)->getAccessibilityName());
    return out;
}
}

TEST (JamLoopsBrowserGui, TheLoopFolderIsListedLazilyAndSearchesOpenTheWay)
{
    prepareBareDisplay();
    TempFolder temp;
    touch (temp / "drums" / "deep" / "Funk Groove.wav");
    touch (temp / "bass.wav");
    touch (temp / "readme.txt");

    // A setting naming a missing folder means the media folder.
    UiSettings::setJamLoopFolder ((temp / "missing").getFullPathName());
    EXPECT_EQ (JamLoopsBrowser::chooseLoopFolder(), ProfileStore::getMediaFolder());
    UiSettings::setJamLoopFolder (temp.get().getFullPathName());

    JamLoopsBrowser browser;
    juce::String search, tooltip;
    browser.getSearch = [&] { return search; };
    browser.setFolderTooltip = [&] (const juce::String& t) { tooltip = t; };
    browser.setSize (224, 400);
    browser.rebuild();
    EXPECT_EQ (tooltip, "Choose loop WAV folder - " + temp.get().getFullPathName());

    auto* root = browser.getTree().getRootItem();
    ASSERT_NE (root, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isListing() && root->getNumSubItems() > 0; }, 10000));
    EXPECT_EQ (rows (*root), juce::StringArray ({ "drums", "bass" }));

    // A folder lists its children when it opens.
    auto* drums = root->getSubItem (0);
    drums->setOpen (true);
    ASSERT_TRUE (pumpUntil ([&] { return ! browser.isListing() && drums->getNumSubItems() > 0; }, 10000));
    EXPECT_EQ (rows (*drums), juce::StringArray ({ "deep" }));
    EXPECT_FALSE (drums->getSubItem (0)->isOpen());

    // A search keeps the folders on the way to a match and opens them.
    search = "groove";
    browser.rebuild();
    root = browser.getTree().getRootItem();
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* d = root->getNumSubItems() > 0 ? root->getSubItem (0) : nullptr;
        auto* deep = d != nullptr && d->getNumSubItems() > 0 ? d->getSubItem (0) : nullptr;
        return ! browser.isListing() && deep != nullptr && deep->getNumSubItems() > 0;
    }, 10000));
    EXPECT_EQ (rows (*root), juce::StringArray ({ "drums" }));
    EXPECT_EQ (rows (*root->getSubItem (0)->getSubItem (0)), juce::StringArray ({ "Funk Groove" }));
    EXPECT_EQ (root->getSubItem (0)->getSubItem (0)->getSubItem (0)->getDragSourceDescription().toString(),
               (temp / "drums" / "deep" / "Funk Groove.wav").getFullPathName());
    UiSettings::setJamLoopFolder ({});
}
