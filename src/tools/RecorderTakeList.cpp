/*
 * Maps the rows of a list box onto the array held by RecorderTakeFiles: the file of row n sits at
 * index n - 1, because row 0 is a command. No copy of the array is kept here, so row count,
 * painting, clicks and keys all read it afresh. After the array changes, showFiles() must run so
 * that the list box learns the new row count and selects the current take. User actions end in a
 * call on the files object or in one of the owner's hooks.
 */
#include "tools/RecorderTakeList.h"
#include "look/Palette.h"
#include "look/UiFonts.h"
#include "platform/Launcher.h"
#include "sources/AudioRecorder.h"
#include "tools/RecorderTakeFiles.h"

RecorderTakeList::RecorderTakeList (AudioRecorder& r, RecorderTakeFiles& f)
    : recorder (r), files (f)
{
    list.setRowHeight (22);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setTitle ("Takes");
}

RecorderTakeList::~RecorderTakeList()
{
    // The list box is a member and outlives this body, so it must stop calling row methods on an
    // object that is being destroyed.
    list.setModel (nullptr);
}

void RecorderTakeList::showFiles()
{
    // The row count comes first, since the list box ignores a selection beyond the rows it knows.
    list.updateContent();

    // A take without a listed file gives -1 and clears the selection; index 2 selects row 3.
    const auto row = takeFiles().indexOf (files.getCurrentTakeFile());

    if (recorder.hasTake() && row >= 0)
        list.selectRow (row + 1, true, true);
    else
        list.deselectAllRows();

    list.repaint();
}

const juce::Array<juce::File>& RecorderTakeList::takeFiles() const
{
    return files.getTakeFiles();
}

//==============================================================================
// The take list: row 0 closes the take, the others are the files.

int RecorderTakeList::getNumRows()
{
    return takeFiles().size() + 1;
}

void RecorderTakeList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto take = recorder.hasTake();

    if (row == 0)
    {
        g.setFont (uiFont (13.5f));
        g.setColour (take && ! recorder.isCapturing() ? Palette::accent : Palette::textSecondary);
        g.drawText ("+  New take", 6, 0, width - 12, height, juce::Justification::centredLeft, true);
        return;
    }

    // An index out of range yields an empty File instead of reading past the end.
    const auto file = takeFiles()[row - 1];

    if (selected)
    {
        g.setColour (Palette::accent.withAlpha (0.18f));
        g.fillRoundedRectangle (0.0f, 1.0f, (float) (width - 4), (float) (height - 2), 5.0f);
    }

    // At a width of 200 the length takes 150 to 194 and the name gets 138 pixels.
    const auto lengthColumn = juce::Rectangle<int> (width - 6 - 44, 0, 44, height);
    // Rounding comes before the split into minutes, so 59.6 seconds reads 1:00 and not 0:60.
    const auto seconds = juce::roundToInt (files.takeLength (file));
    g.setFont (uiFont (12.0f));
    g.setColour (Palette::textSecondary);
    g.drawText (juce::String::formatted ("%d:%02d", seconds / 60, seconds % 60), lengthColumn,
                juce::Justification::centredRight, false);

    g.setFont (uiFont (13.5f));
    g.setColour (take && file == files.getCurrentTakeFile() ? Palette::accent : Palette::textPrimary.withAlpha (0.92f));
    g.drawText (file.getFileNameWithoutExtension(), 6, 0, juce::jmax (0, lengthColumn.getX() - 6 - 6), height,
                juce::Justification::centredLeft, true);
}

void RecorderTakeList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row == 0)
    {
        if (recorder.hasTake())
            closeTake();
        else
            refreshList();

        return;
    }

    const auto file = takeFiles()[row - 1];

    // Tested before the modifiers, because Ctrl-click counts as a popup click on macOS.
    if (e.mods.isPopupMenu())
    {
        showRowMenu (row, file);
        return;
    }

    // Such a click just changes the selection, so nothing may be loaded.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown())
        return;

    if (recorder.hasTake() && file == files.getCurrentTakeFile())
        togglePlayback();
    else
        files.loadWithPrompt (file);
}

void RecorderTakeList::returnKeyPressed (int row)
{
    if (row == 0)
        closeTake();
    else if (juce::isPositiveAndBelow (row - 1, takeFiles().size()))
        files.loadWithPrompt (takeFiles()[row - 1]);
}

// Acts on the whole selection, not the row passed in. Row 0 becomes index -1 and drops out.
void RecorderTakeList::deleteKeyPressed (int)
{
    juce::Array<juce::File> selected;

    for (int i = 0; i < list.getNumSelectedRows(); ++i)
        if (const auto row = list.getSelectedRow (i); juce::isPositiveAndBelow (row - 1, takeFiles().size()))
            selected.add (takeFiles()[row - 1]);

    files.deleteTakes (selected);
}

juce::String RecorderTakeList::getTooltipForRow (int row)
{
    if (row == 0)
        return "Close this take (it stays in the list), so REC records a fresh take instead of a dub";

    return juce::isPositiveAndBelow (row - 1, takeFiles().size()) ? takeFiles()[row - 1].getFileName() : juce::String();
}

// Delete covers the whole selection when the clicked row is part of it, otherwise the clicked file
// alone. Play, rename and show use the clicked file in both cases.
void RecorderTakeList::showRowMenu (int row, const juce::File& file)
{
    juce::Array<juce::File> targets;

    if (list.isRowSelected (row))
        for (int i = 0; i < list.getNumSelectedRows(); ++i)
            if (const auto r = list.getSelectedRow (i); juce::isPositiveAndBelow (r - 1, takeFiles().size()))
                targets.add (takeFiles()[r - 1]);

    if (! targets.contains (file))
        targets = { file };

    juce::PopupMenu menu;
    menu.addItem (1, "Play");
    menu.addItem (2, "Rename...", targets.size() == 1);
    menu.addItem (3, "Show in file manager");
    menu.addSeparator();
    menu.addItem (4, targets.size() == 1 ? juce::String ("Delete...") : "Delete " + juce::String (targets.size()) + " takes...");

    // The menu answers later. The list box is a member, so its null pointer means this object is
    // gone too, and that is checked before any member is used. The files are held by value, so a
    // list read again meanwhile cannot redirect the choice to another row.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&list).withMousePosition(),
                        [this, safe = juce::Component::SafePointer<juce::ListBox> (&list), file, targets] (int result)
                        {
                            if (safe == nullptr || ! file.existsAsFile())
                                return;

                            switch (result)
                            {
                                case 1: files.loadWithPrompt (file); break;
                                case 2: files.showRenameDialog (file); break;
                                case 3: Launcher::reveal (file); break;
                                case 4: files.deleteTakes (targets); break;
                                default: break;
                            }
                        });
}
