/*
 * Lets a test work on a live Practice view by forwarding each call to the view or to one of its
 * collaborators. It stores nothing but a reference to the view, so several inspectors on one view
 * see the same state. Accessors that return a reference hand out the live object or field, and a
 * write through them takes effect at once; those that return a value are for reading.
 * Collaborators are reached through pointers that are not checked, so the view must have built
 * them before a test asks for them.
 */
#pragma once

// The Practice view's members in place, for the tests: its controls, state
// and collaborators by the names the view uses.

#include "practice/PracticeComponent.h"
#include "practice/PracticeBackingTrack.h"
#include "practice/PracticeDrops.h"
#include "practice/PracticeLayout.h"
#include "practice/PracticeLinkedPreset.h"
#include "practice/PracticeLinks.h"
#include "practice/PracticeSections.h"
#include "practice/PracticeSidebarResizer.h"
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
    // The view is borrowed, not copied, so it must outlive the inspector and each reference taken
    // through it. The constructor is explicit so that a view never turns into an inspector
    // unasked.
    explicit PracticeViewInspector (PracticeComponent& view) : v (view) {}

    using Drops = PracticeComponent::Drops;
    using Links = PracticeComponent::Links;
    using SongRow = PracticeComponent::SongRow;
    using SongMenus = PracticeComponent::SongMenus;
    using WebLoops = PracticeComponent::WebLoops;

    // The collaborators come back as references to the objects behind the view's pointers. Take
    // them afresh if the view may have replaced one, because an old reference would then dangle.
    auto& waveform()         { return *v.waveform; }
    auto& transport()        { return *v.transport; }
    auto& backingTrack()     { return *v.backingTrack; }
    auto& sections()         { return *v.sections; }
    auto& songs()            { return *v.songs; }
    auto& layout()           { return *v.layout; }
    auto& songMenus()        { return *v.songMenus; }
    auto& links()            { return *v.links; }
    auto& webLoops()         { return *v.webLoops; }
    auto& drops()            { return *v.drops; }
    auto& linkedPresetBox()  { return v.editor->linkedPresetBox; }
    auto& ratingStars()      { return v.editor->ratingStars; }
    auto& openPdfButton()    { return v.editor->openPdfButton; }
    auto& addToSetlistButton() { return v.editor->addToSetlistButton; }
    auto& pendingCatalogSong() { return v.songMenus->pendingCatalogSong; }
    // The two model flags come back as plain bool references. Assigning to one changes the flag
    // and runs no other code, so a test that needs the view to react must trigger that itself.
    bool& dragHover()        { return v.model.dropHover; }
    bool& explorerVisible()  { return v.model.explorerVisible; }
    auto& thumbnail()        { return v.waveform->getThumbnail(); }
    auto& sidebar()          { return v.sidebar; }
    auto& sidebarResizer()   { return *v.sidebarResizer; }
    auto& songList()         { return v.songs->list; }
    auto& journalPage()      { return v.journalPage; }
    auto& journalButton()    { return v.journalButton; }
    auto& explorerButton()   { return v.explorerButton; }
    auto& songExplorer()     { return v.songExplorer; }
    auto& timerPanel()       { return v.timerPanel; }
    auto& searchEditor()     { return v.songs->searchEditor; }
    auto& titleEditor()      { return v.editor->titleEditor; }
    auto& lessonUrlEditor()  { return v.editor->lessonUrlEditor; }
    auto& setlistEditor()    { return v.editor->setlistEditor; }
    auto& songListToggle()   { return v.songs->songListToggle; }
    auto& songFilterBox()    { return v.songs->songFilterBox; }
    auto& managerButton()    { return v.managerButton; }
    auto& windowModeButton() { return v.windowModeButton; }
    auto& doneButton()       { return v.editor->doneButton; }
    auto& addSongButton()    { return v.songs->addSongButton; }
    auto& moveUpButton()     { return v.editor->moveUpButton; }
    auto& moveDownButton()   { return v.editor->moveDownButton; }
    auto& notesEditor()      { return v.editor->notesEditor; }
    auto& tuningEditor()     { return v.editor->tuningEditor; }
    auto& artistEditor()     { return v.editor->artistEditor; }
    auto& openLessonButton() { return v.editor->openLessonButton; }
    auto& openTabButton()    { return v.editor->openTabButton; }
    auto& lessonCard()       { return v.editor->lessonCard; }
    auto& tabCard()          { return v.editor->tabCard; }
    auto& playButton()       { return v.transport->playButton(); }
    auto& stopButton()       { return v.transport->stopButton(); }
    auto& loopButton()       { return v.transport->loopButton(); }
    auto& loopStartButton()  { return v.transport->loopStartButton(); }
    auto& loopEndButton()    { return v.transport->loopEndButton(); }
    auto& clearLoopButton()  { return v.transport->clearLoopButton(); }
    auto& addMarkerButton()  { return v.transport->addMarkerButton(); }
    auto& fitButton()        { return v.waveform->getFitButton(); }
    auto& tempoStepper()     { return v.backingTrack->tempoStepper(); }
    auto& keyStepper()       { return v.backingTrack->keyStepper(); }
    auto& levelStepper()     { return v.backingTrack->levelStepper(); }
    auto& statusLabel()      { return v.statusLabel; }
    auto& headerTitleLabel() { return v.editor->headerTitleLabel; }
    auto& backingTrackLabel(){ return v.transport->trackLabel(); }

    int& selectedSection()           { return v.sections->selectedSection; }
    // Asks the model on each call and returns a copy, so a result kept in a variable does not
    // follow later edits.
    bool dirty() const               { return v.model.hasUnsavedChanges(); }
    bool& presetMissing()            { return v.linkedPreset->missing; }
    bool managerOpenedFromCompact()  { return v.managerOpenedFromCompact; }
    float& sidebarScale()            { return v.model.sidebarScale; }
    bool& songListCollapsed()        { return v.model.songListCollapsed; }
    // This is the live vector, not a snapshot. Element references and iterators into it can become
    // invalid when the view refills it, so copy it before an action if the old contents are to be
    // compared.
    std::vector<int>& visibleSongs() { return v.songs->visibleSongs; }
    juce::Rectangle<int> resourcesArea() { return v.layout->getResourcesArea(); }
    // Passes on the model's pointer without a check; test it for null before reading through it.
    PracticeSong* selected()         { return v.model.getSelectedSong(); }

    // The waveform's view and cursor, the transport's link timing.
    double& zoom()                   { return v.waveform->zoom; }
    double& viewStart()              { return v.waveform->viewStart; }
    double& cursorSeconds()          { return v.waveform->cursorSeconds; }
    juce::String& linkTimeSongId()   { return v.transport->linkTimeSongId; }
    double& linkTimeSeconds()        { return v.transport->linkTimeSeconds; }

    // Stops the timer object itself. tick() calls the view's callback directly and does not need a
    // running timer, so a test can stop the timer and then step the view by hand.
    void stopTimer()                 { v.timer.stopTimer(); }
    // One tick of the view's timer.
    void tick()                      { v.timerCallback(); }
    void removeBackingTrack()        { v.backingTrack->remove(); }
    // Returns nothing, so a test reads the outcome from the view's state afterwards, for example
    // by calling tick() until thumbnail() reports that it is fully loaded.
    void setBackingTrackFromFile (const juce::File& f) { v.backingTrack->setFromFile (f); }
    void setBackingTrackPlaying (bool on)              { v.backingTrack->setPlaying (on); }

private:
    PracticeComponent& v;
};
