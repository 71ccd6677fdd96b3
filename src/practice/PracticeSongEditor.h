#pragma once

#include "practice/PracticeComponent.h"

// Ties the song editor ("Practice manager") and the rest of the view to the
// selected song: refresh() fills every field, list, label and link control
// from the song and sets which controls are enabled and shown; the commit
// handlers write typed fields back into the song and on to the setlists.
// Filling never writes back: the handlers do nothing while
// the model fills the controls. Message thread only.
class PracticeComponent::SongEditor
{
public:
    SongEditor (PracticeComponent& owner, PracticeViewModel& model);

    void refresh();
    void commitEditorFields();
    void commitTuning();
    // The linked preset box's choice goes into the song and its setlist copies; the view applies it.
    void commitLinkedPreset();

private:
    void refreshLinkControls (const PracticeSong* song);
    void updateSetlistCopies (const PracticeSong& song);

    PracticeComponent& owner;
    PracticeViewModel& model;
};
