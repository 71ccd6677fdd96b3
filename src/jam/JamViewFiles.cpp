/*
 * Connects the jam view with the export, beat and drop helpers by filling callback slots in both
 * directions. The helpers ask the view for names, geometry and the capture state at the time of
 * the call, so they work with its current state. The beat pickers and the loops browser are handed
 * over to the view, and only plain pointers to them stay here. Many of the lambdas capture this,
 * so the destructor takes back the slots it filled in the view and its sidebar.
 */
#include "jam/JamViewFiles.h"
#include "jam/DrumPatternBox.h"
#include "jam/JamLoopsBrowser.h"
#include "jam/RiffRecorderComponent.h"
#include "sources/BeatMenu.h"
#include "sources/JamMediaFolders.h"
#include "sources/RiffRecorder.h"

// The view's own slots for the jam name, the preset name and sending to practice may be unset; the
// lambdas then answer with an empty string or false instead of calling them.
JamViewFiles::JamViewFiles (RiffRecorderComponent& v, RiffRecorder& jam, Transport& transport)
    : view (v), engine (jam), exports (v, jam, transport, jamsExportsFolder()), beats (v, jam, transport), drops (jam)
{
    // Exports: the FILE menu and the saveTake action.
    exports.getSavedJamName = [this] { return view.currentJamName != nullptr ? view.currentJamName() : juce::String(); };
    exports.isCapturing = [this] { return view.isCapturing(); };
    exports.getPartLabel = [this] (int part) { return view.getPartLabel (part); };
    exports.showStatus = [this] (const juce::String& text, juce::Colour colour) { view.showStatus (text, colour); };
    exports.refreshControls = [this] { view.refreshControls(); };
    exports.clearAllLoops = [this] { view.confirmClearAllLoops(); };
    exports.sendToPractice = [this] (const juce::File& file, const juce::String& title, const juce::String& preset)
    {
        return view.sendToPractice != nullptr && view.sendToPractice (file, title, preset);
    };
    exports.currentPresetName = [this] { return view.currentPresetName != nullptr ? view.currentPresetName() : juce::String(); };
    view.showFileMenu = [this] (juce::Component& button) { exports.showFileMenu (button); };
    // Goes through the menu's result handler, so this slot does the same as the menu entry with
    // that id.
    view.exportLoops = [this] { exports.runMenuResult (JamExports::exportLoopsId); };

    // Two jams never share an export folder by a name given once.
    view.getActions().onJamStateReset = [this] { exports.resetJamName(); };

    // My Beats.
    beats.showStatus = [this] (const juce::String& text) { view.showStatus (text); };
    beats.isCapturing = [this] { return view.isCapturing(); };
    beats.refreshControls = [this] { view.refreshControls(); };

    // Drops onto the parts.
    drops.getPartRow = [this] (int part) { return view.getGeometry().partRow[part == 1 ? 1 : 0]; };
    // As for the row above, a part other than 1 reads index 0, so the index stays 0 or 1. The
    // geometry is fetched on each call and so follows the latest layout.
    drops.getPartStrip = [this] (int part) { return view.getGeometry().strip[part == 1 ? 1 : 0]; };
    drops.isJamManagerOpen = [this] { return view.isJamManagerOpen(); };
    drops.isCapturing = [this] { return view.isCapturing(); };
    drops.getPartName = [this] (int part) { return view.getPartNames()[part]; };
    drops.showStatus = [this] (const juce::String& text, juce::Colour colour) { view.showStatus (text, colour); };
    drops.refreshControls = [this] { view.refreshControls(); view.refreshWaveforms(); };
    // The loop display reads the hovered part when it refreshes.
    drops.repaintArea = [this] (juce::Rectangle<int> area) { view.refreshWaveforms(); view.repaint (area); };
    drops.getLoopFolder = [] { return JamLoopsBrowser::chooseLoopFolder(); };
    view.setPartDrops (&drops);

    installBeatBox (0);
    installBeatBox (1);
    installLoopsBrowser();
    // The lambda dereferences loopsBrowser, which is null until installLoopsBrowser has run.
    exports.refreshSidebar = [this] { if (loopsBrowser->isShowing()) loopsBrowser->rebuild(); };
}

// The view must still exist here, and so must the library if one was attached. Once the part drops
// are null the view refuses drags; a slot left set would call through a dead pointer.
JamViewFiles::~JamViewFiles()
{
    if (jamLibrary != nullptr)
        jamLibrary->removeListener (this);

    view.getSidebar().removeSearchListener (this);
    view.getSidebar().countLoopsRows = nullptr;
    view.setPartDrops (nullptr);
    view.showFileMenu = nullptr;
    view.exportLoops = nullptr;
    view.getActions().onJamStateReset = nullptr;
    view.getSidebar().onChooseLoopFolder = nullptr;
}

void JamViewFiles::installLoopsBrowser()
{
    auto browser = std::make_unique<JamLoopsBrowser>();
    auto& sidebar = view.getSidebar();

    browser->getSearch = [this]
    {
        auto& bar = view.getSidebar();
        // The search text counts only while the sidebar shows the loops; otherwise the tree gets
        // an empty search.
        return bar.showsLoops() ? bar.search.getText().trim() : juce::String();
    };
    browser->getJamsRoot = [this] { return view.getRiffManager() != nullptr ? view.getRiffManager()->jamsMediaRoot() : juce::File(); };
    browser->getJams = [this]
    {
        std::vector<LoopFolderScan::Jam> jams;

        // Without a library the list stays empty, and a jam that getJam does not return is
        // skipped, so the list can be shorter than getNumJams().
        if (auto* library = view.getRiffManager())
            for (int i = 0; i < library->getNumJams(); ++i)
                if (const auto jam = library->getJam (i))
                    jams.push_back ({ jam->name, library->jamFolder (jam->name), { jam->partNames[0], jam->partNames[1] } });

        return jams;
    };
    browser->setFolderTooltip = [this] (const juce::String& tip) { view.getSidebar().folderButton.setTooltip (tip); };
    browser->layoutChanged = [this] { if (view.layoutChanged != nullptr) view.layoutChanged(); };

    sidebar.onChooseLoopFolder = [this] { loopsBrowser->askForLoopFolder(); };

    // The pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // callbacks that use loopsBrowser rely on the sidebar keeping the object.
    loopsBrowser = browser.get();
    sidebar.setLoopsBrowser (std::move (browser));
    sidebar.addSearchListener (this);
    sidebar.countLoopsRows = [this] { return loopsBrowser->getTree().getNumRowsInTree(); };
}

void JamViewFiles::libraryAttached (RiffManager& library)
{
    // The first library stays: the destructor removes the listener from this one pointer only, so
    // a second registration would be left behind.
    if (jamLibrary != nullptr)
        return;

    jamLibrary = &library;
    library.addListener (this);
}

void JamViewFiles::sidebarSearchChanged()
{
    // A hidden tree is not rebuilt here. Changes to the saved jams arrive through jamsChanged and
    // pass the same check.
    if (loopsBrowser->isShowing())
        loopsBrowser->rebuild();
}

void JamViewFiles::shareMyBeats (DrumPatternBox& box)
{
    box.onRenameMyBeat = [this] (const BeatProject& beat, const juce::File& profile) { beats.showRenameBeatDialog (beat, profile); };
    box.onDeleteMyBeat = [this] (const BeatProject& beat, const juce::File& profile) { beats.confirmDeleteBeat (beat, profile); };
}

// The part must be 0 or 1, as it indexes beatBoxes directly. The callbacks capture it by value, so
// each picker acts on its own part, and the box is filled and wired before the view takes it over.
void JamViewFiles::installBeatBox (int part)
{
    auto box = std::make_unique<DrumPatternBox>();
    fillBeatComboBox (*box, 1000);
    box->onImportBeat = [this] { beats.importBeatFile(); };
    box->onMyBeatChosen = [this, part] (const BeatProject& beat) { beats.useBeat (part, beat); };
    shareMyBeats (*box);
    box->onUseImportedBeat = [this, part]
    {
        // Drums go on only when the part already holds a beat, and not during a capture, so that
        // choosing the entry cannot change the drums in the middle of a recording.
        if (engine.getPartBeatJson (part).isNotEmpty() && ! view.isCapturing())
        {
            engine.setPartDrums (part, true);
            view.refreshControls();
        }
    };

    beatBoxes[part] = box.get();
    view.getPart (part).setBeatBox (std::move (box));
}
