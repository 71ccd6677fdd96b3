/*
 * Shows the loop folder as a tree that fills itself as folders open. rebuild() makes a new root
 * Item and opens it; an opened folder asks the scanner for its entries, and the answer adds child
 * Items. Folders are drawn by the Item, files by a FileRow that also handles selecting and
 * dragging. Search text and jams are read from the hooks at each listing, so a new search needs a
 * rebuild(). Scans must be cancelled before the Items go, because their answers point at them.
 */
#include "jam/JamLoopsBrowser.h"
#include "app/ProfileStore.h"
#include "app/UiSettings.h"

namespace
{
    const juce::Colour panelColour { 0xff18202b }, accent { 0xff39b3e6 }, textPrimary { 0xffebe8e2 }, textSecondary { 0xff7f8995 };

    // Draws both kinds of row, so that folders and files line up. Sizes are held at 0 or more for
    // very narrow or low rows.
    void paintRow (juce::Graphics& g, int w, int h, const juce::String& text, bool selected, bool folder)
    {
        if (selected)
        {
            g.setColour (accent.withAlpha (0.18f));
            g.fillRoundedRectangle (0.0f, 1.0f, (float) juce::jmax (0, w - 4), (float) juce::jmax (0, h - 2), 5.0f);
        }

        const auto d = juce::jmin (w, 22);
        g.setColour (folder ? textSecondary : accent);

        if (folder)
            g.drawRoundedRectangle (3.0f, 7.0f, (float) juce::jmax (0, d - 6), (float) (h < 15 ? 0 : h - 14), 2.0f, 1.2f);
        else
            g.fillEllipse (6.0f, (float) h / 2.0f - 4.0f, 8.0f, 8.0f);

        // At a width of 200 the text starts at 26 and gets 168; at 10 it starts at 10 and gets 0.
        const auto x = d + juce::jmin (w - d, 4);
        g.setColour (textPrimary.withAlpha (0.92f));
        g.setFont (juce::Font (13.5f));
        g.drawText (text, x, 0, juce::jmax (0, w - x - 6), h, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
class JamLoopsBrowser::Item : public juce::TreeViewItem
{
public:
    Item (JamLoopsBrowser& o, LoopFolderScan::Entry e) : owner (o), entry (std::move (e)) {}

    const LoopFolderScan::Entry& getEntry() const noexcept   { return entry; }
    bool isFolder() const                                     { return entry.folder; }

    juce::String rowText() const
    {
        if (entry.displayName.isNotEmpty())
            return entry.displayName;

        return isFolder() ? entry.file.getFileName() : entry.file.getFileNameWithoutExtension();
    }

    bool mightContainSubItems() override                      { return isFolder(); }
    // The tree saves and restores openness by this name, so it has to be unique and the same after
    // a rebuild; the full path is both.
    juce::String getUniqueName() const override               { return entry.file.getFullPathName(); }
    // A negative width makes the row as wide as the tree.
    int getItemWidth() const override                         { return -1; }
    int getItemHeight() const override                        { return 30; }
    juce::String getTooltip() override                        { return entry.displayName.isNotEmpty() ? entry.displayName : entry.file.getFileName(); }
    juce::String getAccessibilityName() override              { return rowText(); }
    // An empty var keeps the tree from dragging folders.
    juce::var getDragSourceDescription() override             { return isFolder() ? juce::var() : juce::var (entry.file.getFullPathName()); }

    std::unique_ptr<juce::Component> createItemComponent() override;

    void paintItem (juce::Graphics& g, int w, int h) override
    {
        if (isFolder())
            paintRow (g, w, h, rowText(), isSelected(), true);
    }

    void itemClicked (const juce::MouseEvent& e) override
    {
        // A click anywhere on the row opens or closes the folder; the right button doesn't.
        if (isFolder() && ! e.mods.isRightButtonDown())
            setOpen (! isOpen());
    }

    void itemOpennessChanged (bool open) override
    {
        // Lists a folder when it first opens. The flag stops a second request while one is under
        // way, and a folder that turned out empty is asked again the next time it opens.
        if (open && isFolder() && getNumSubItems() == 0 && ! listing)
        {
            listing = true;
            juce::WeakReference<JamLoopsBrowser> browser (&owner);
            const auto path = entry.file.getFullPathName();

            owner.scanner.list (owner.requestFor (*this), [this, browser, searching = owner.searching] (std::vector<LoopFolderScan::Entry> entries)
            {
                // The tree is rebuilt before an answer for an old root arrives (the scanner drops those).
                if (browser == nullptr)
                    return;

                listing = false;

                // The tree item takes ownership of each child added.
                for (auto& child : entries)
                    addSubItem (new Item (owner, std::move (child)));

                // Opening a child folder starts its own listing, so a search works its way down
                // through all levels.
                if (searching)
                    for (int i = 0; i < getNumSubItems(); ++i)
                        getSubItem (i)->setOpen (true);

                treeHasChanged();

                // Held back during rebuild(), when the tree is only half set up.
                if (! owner.rebuilding && owner.layoutChanged != nullptr)
                    owner.layoutChanged();
            });
        }

        if (! owner.rebuilding && owner.layoutChanged != nullptr)
            owner.layoutChanged();
    }

private:
    JamLoopsBrowser& owner;
    LoopFolderScan::Entry entry;
    bool listing = false;
};

class JamLoopsBrowser::FileRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit FileRow (Item& i) : item (i)
    {
        setTooltip (item.getTooltip());
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paint (juce::Graphics& g) override   { paintRow (g, getWidth(), getHeight(), item.rowText(), item.isSelected(), false); }

    void mouseDown (const juce::MouseEvent&) override
    {
        // Selects this row alone and notifies.
        item.setSelected (true, true, juce::sendNotification);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

        // Up to 4 pixels of movement still count as a click, and a drag already under way isn't
        // started twice.
        if (container == nullptr || container->isDragAndDropActive() || e.getDistanceFromDragStart() <= 4)
            return;

        container->startDragging (item.getEntry().file.getFullPathName(), this, juce::ScaledImage (createComponentSnapshot (getLocalBounds())),
                                  false);
    }

private:
    Item& item;
};

std::unique_ptr<juce::Component> JamLoopsBrowser::Item::createItemComponent()
{
    // Without a component the tree calls paintItem(), which is how folders are drawn.
    if (isFolder())
        return nullptr;

    return std::make_unique<FileRow> (*this);
}

//==============================================================================
JamLoopsBrowser::JamLoopsBrowser()
{
    tree.setRootItemVisible (false);
    tree.setIndentSize (14);
    tree.setColour (juce::TreeView::backgroundColourId, panelColour);
    addAndMakeVisible (tree);
}

JamLoopsBrowser::~JamLoopsBrowser()
{
    // Pending answers hold pointers to Items, so they go first; then the tree lets go of the root,
    // which it doesn't own.
    scanner.cancelAll();
    tree.setRootItem (nullptr);
}

juce::File JamLoopsBrowser::chooseLoopFolder()
{
    const auto setting = UiSettings::getJamLoopFolder();

    // The setting counts only if it is a full path to an existing folder; otherwise the media
    // folder is used, so a removed folder does no harm.
    if (juce::File::isAbsolutePath (setting) && juce::File (setting).isDirectory())
        return juce::File (setting);

    return ProfileStore::getMediaFolder();
}

// Describes one folder for the scanner. A hook that isn't set leaves its field empty.
LoopFolderScan::Request JamLoopsBrowser::requestFor (const Item& item) const
{
    LoopFolderScan::Request request;
    request.folder = item.getEntry().file;
    request.displayName = item.getEntry().displayName;
    request.partNames = item.getEntry().partNames;
    request.search = getSearch != nullptr ? getSearch().trim() : juce::String();
    request.jamsRoot = getJamsRoot != nullptr ? getJamsRoot() : juce::File();

    if (getJams != nullptr)
        request.jams = getJams();

    return request;
}

void JamLoopsBrowser::rebuild()
{
    // Set back on every way out of the method.
    const juce::ScopedValueSetter<bool> busy (rebuilding, true);
    const auto search = getSearch != nullptr ? getSearch().trim() : juce::String();

    // The openness from before a search comes back when it ends.
    auto state = searching ? (stateBeforeSearch != nullptr ? std::make_unique<juce::XmlElement> (*stateBeforeSearch) : nullptr)
                           : tree.getOpennessState (true);

    // Only the step from no search to a search stores the openness. Typing "a" stores it; going on
    // to "ab" finds searching already true and keeps it.
    if (search.isNotEmpty() && state != nullptr && ! searching)
        stateBeforeSearch = std::make_unique<juce::XmlElement> (*state);

    // Changed only after the lines above have read the old value, and before the root opens, as
    // its listing reads the new one.
    searching = search.isNotEmpty();
    // Cancelled and detached before the old root is replaced below, which deletes the Items.
    scanner.cancelAll();
    tree.setRootItem (nullptr);

    loopFolder = chooseLoopFolder();

    if (setFolderTooltip != nullptr)
        setFolderTooltip ("Choose loop WAV folder - " + loopFolder.getFullPathName());

    root = std::make_unique<Item> (*this, LoopFolderScan::Entry { loopFolder, true, {}, {} });
    tree.setRootItem (root.get());
    // This starts the first listing.
    root->setOpen (true);

    if (state != nullptr && ! searching)
    {
        tree.restoreOpennessState (*state, false);
        // The saved state may have the root closed, and as it is hidden the player couldn't open
        // it.
        root->setOpen (true);
    }
}

void JamLoopsBrowser::askForLoopFolder()
{
    // Kept as a member because the chooser has to outlive this call while its window is open.
    chooser = std::make_unique<juce::FileChooser> ("Choose loop WAV folder", loopFolder);
    juce::WeakReference<JamLoopsBrowser> weak (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [weak, profile = ProfileStore::getActiveProfileFolder()] (const juce::FileChooser& fc)
                          {
                              const auto folder = fc.getResult();

                              // A cancelled choice is no folder. The answer is also dropped if the
                              // profile has changed, since the setting would go to the wrong one.
                              if (weak == nullptr || ! folder.isDirectory() || ProfileStore::getActiveProfileFolder() != profile)
                                  return;

                              // The media folder is stored as no path, so chooseLoopFolder() keeps
                              // falling back to it.
                              UiSettings::setJamLoopFolder (folder == ProfileStore::getMediaFolder() ? juce::String() : folder.getFullPathName());
                              weak->rebuild();
                          });
}

void JamLoopsBrowser::resized()
{
    tree.setBounds (getLocalBounds());
}

void JamLoopsBrowser::visibilityChanged()
{
    // Built afresh each time it is shown, so that changes on disk appear.
    if (isShowing())
        rebuild();
}
