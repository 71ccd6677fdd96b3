#pragma once

// The Practice view's members in place, for the tests: its controls, state
// and collaborators by the names the view uses.

#include "practice/PracticeComponent.h"
#include "practice/PracticeDrops.h"
#include "practice/PracticeLayout.h"
#include "practice/PracticeLinks.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeSongEditor.h"
#include "practice/PracticeSongList.h"
#include "practice/PracticeSongMenus.h"
#include "practice/PracticeSongRow.h"
#include "practice/PracticeTransport.h"
#include "practice/PracticeWaveform.h"
#include "practice/PracticeWebLoops.h"

class PracticeViewInspector
{
public:
    explicit PracticeViewInspector (PracticeComponent& view) : v (view) {}

    using Drops = PracticeComponent::Drops;
    using Links = PracticeComponent::Links;
    using SongRow = PracticeComponent::SongRow;
    using SongMenus = PracticeComponent::SongMenus;
    using WebLoops = PracticeComponent::WebLoops;

    auto& waveform()         { return *v.waveform; }
    auto& transport()        { return *v.transport; }
    auto& sections()         { return *v.sections; }
    auto& songs()            { return *v.songs; }
    auto& layout()           { return *v.layout; }
    auto& songMenus()        { return *v.songMenus; }
    auto& links()            { return *v.links; }
    auto& webLoops()         { return *v.webLoops; }
    auto& drops()            { return *v.drops; }
    auto& linkedPresetBox()  { return v.linkedPresetBox; }
    auto& ratingStars()      { return v.ratingStars; }
    auto& openPdfButton()    { return v.openPdfButton; }
    auto& addToSetlistButton() { return v.addToSetlistButton; }
    auto& pendingCatalogSong() { return v.pendingCatalogSong; }
    bool& dragHover()        { return v.model.dropHover; }
    bool& explorerVisible()  { return v.model.explorerVisible; }
    auto& thumbnail()        { return v.thumbnail; }
    auto& sidebar()          { return v.sidebar; }
    auto& sidebarResizer()   { return v.sidebarResizer; }
    auto& songList()         { return v.songList; }
    auto& journalPage()      { return v.journalPage; }
    auto& journalButton()    { return v.journalButton; }
    auto& explorerButton()   { return v.explorerButton; }
    auto& songExplorer()     { return v.songExplorer; }
    auto& timerPanel()       { return v.timerPanel; }
    auto& searchEditor()     { return v.searchEditor; }
    auto& titleEditor()      { return v.titleEditor; }
    auto& lessonUrlEditor()  { return v.lessonUrlEditor; }
    auto& setlistEditor()    { return v.setlistEditor; }
    auto& songListToggle()   { return v.songListToggle; }
    auto& songFilterBox()    { return v.songFilterBox; }
    auto& managerButton()    { return v.managerButton; }
    auto& windowModeButton() { return v.windowModeButton; }
    auto& doneButton()       { return v.doneButton; }
    auto& addSongButton()    { return v.addSongButton; }
    auto& moveUpButton()     { return v.moveUpButton; }
    auto& moveDownButton()   { return v.moveDownButton; }
    auto& notesEditor()      { return v.notesEditor; }
    auto& tuningEditor()     { return v.tuningEditor; }
    auto& artistEditor()     { return v.artistEditor; }
    auto& openLessonButton() { return v.openLessonButton; }
    auto& openTabButton()    { return v.openTabButton; }
    auto& lessonCard()       { return v.lessonCard; }
    auto& tabCard()          { return v.tabCard; }
    auto& playButton()       { return v.playButton; }
    auto& stopButton()       { return v.stopButton; }
    auto& loopButton()       { return v.loopButton; }
    auto& loopStartButton()  { return v.loopStartButton; }
    auto& loopEndButton()    { return v.loopEndButton; }
    auto& clearLoopButton()  { return v.clearLoopButton; }
    auto& addMarkerButton()  { return v.addMarkerButton; }
    auto& fitButton()        { return v.fitButton; }
    auto& tempoStepper()     { return v.tempoStepper; }
    auto& keyStepper()       { return v.keyStepper; }
    auto& levelStepper()     { return v.levelStepper; }
    auto& statusLabel()      { return v.statusLabel; }
    auto& headerTitleLabel() { return v.headerTitleLabel; }
    auto& backingTrackLabel(){ return v.backingTrackLabel; }

    int& selectedSection()           { return v.selectedSection; }
    bool& dirty()                    { return v.model.unsaved; }
    bool& presetMissing()            { return v.presetMissing; }
    bool managerOpenedFromCompact()  { return v.managerOpenedFromCompact; }
    float& sidebarScale()            { return v.model.sidebarScale; }
    bool& songListCollapsed()        { return v.model.songListCollapsed; }
    std::vector<int>& visibleSongs() { return v.songs->visibleSongs; }
    juce::Rectangle<int> resourcesArea() { return v.resourcesArea; }
    PracticeSong* selected()         { return v.model.getSelectedSong(); }

    void stopTimer()                 { v.timer.stopTimer(); }
    void removeBackingTrack()        { v.removeBackingTrack(); }
    void setBackingTrackFromFile (const juce::File& f) { v.setBackingTrackFromFile (f); }
    void setBackingTrackPlaying (bool on)              { v.setBackingTrackPlaying (on); }

private:
    PracticeComponent& v;
};
