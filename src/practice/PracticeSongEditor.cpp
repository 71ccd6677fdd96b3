#include "practice/PracticeSongEditor.h"
#include "ui/StrumhallLookAndFeel.h"

PracticeComponent::SongEditor::SongEditor (PracticeComponent& o, PracticeViewModel& m) : owner (o), model (m) {}

void PracticeComponent::SongEditor::refresh()
{
    auto& v = owner;
    const PracticeViewModel::FillingControls filling (model);
    const auto* song = model.getSelectedSong();
    const bool has = song != nullptr;

    for (auto* c : std::initializer_list<juce::Component*> {
             &v.titleEditor, &v.artistEditor, &v.setlistEditor, &v.lessonUrlEditor, &v.tabUrlEditor, &v.notesEditor,
             &v.linkedPresetBox, &v.ratingStars, &v.choosePdfButton, &v.openLessonButton, &v.openTabButton,
             &v.findLessonButton, &v.findTabButton, &v.removeSongButton })
        c->setEnabled (has);

    v.titleEditor.setText (has ? song->title : juce::String(), juce::dontSendNotification);
    v.artistEditor.setText (has ? song->artist : juce::String(), juce::dontSendNotification);
    v.setlistEditor.setText (has ? song->setlist : juce::String(), juce::dontSendNotification);

    if (model.getSetlistStore() != nullptr)
    {
        const auto setlist = has ? song->setlist : juce::String();
        v.addToSetlistButton.setButtonText (setlist.isNotEmpty() ? setlist : juce::String ("Add to a setlist"));
        v.addToSetlistButton.getProperties().set (StyleProperty::placeholder, setlist.isEmpty());
        v.addToSetlistButton.repaint();
    }

    v.lessonUrlEditor.setText (has ? song->youtubeUrl : juce::String(), juce::dontSendNotification);
    v.tabUrlEditor.setText (has ? song->tabUrl : juce::String(), juce::dontSendNotification);
    v.notesEditor.setText (has ? song->notes : juce::String(), juce::dontSendNotification);
    v.tuningEditor.setText (has ? song->tuning : juce::String(), juce::dontSendNotification);
    v.tuningEditor.setEnabled (has);

    const auto rating = has ? juce::jlimit (0, 5, song->rating) : 0;
    v.ratingStars.setRating (rating, false);

    v.linkedPresetBox.clear (juce::dontSendNotification);
    v.linkedPresetBox.addItem ("No linked preset", 1);
    auto names = v.getPresetNames != nullptr ? v.getPresetNames() : juce::StringArray();

    if (has && song->preset.isNotEmpty() && ! names.contains (song->preset))
        names.add (song->preset);

    for (int i = 0; i < names.size(); ++i)
        v.linkedPresetBox.addItem (names[i], 2 + i);

    v.linkedPresetBox.setSelectedId (has && song->preset.isNotEmpty() ? 2 + names.indexOf (song->preset) : 1,
                                     juce::dontSendNotification);

    v.openPdfButton.setEnabled (has && song->pdf.isNotEmpty());
    v.removeLessonButton.setEnabled (has && song->youtubeUrl.isNotEmpty());
    v.removeTabButton.setEnabled (has && song->tabUrl.isNotEmpty());
    v.removePdfButton.setEnabled (has && song->pdf.isNotEmpty());

    refreshLinkControls (song);

    const bool inEditor = model.isManagerVisible();
    v.openPdfButton.setVisible (inEditor && ! model.isCompact());
    v.chooseAudioButton.setVisible (inEditor && ! model.isCompact());

    v.openPdfButton.setTooltip (has ? song->pdf : juce::String());
    const auto pdfName = has && song->pdf.isNotEmpty() ? juce::File (song->pdf).getFileName() : juce::String();
    v.pdfLabel.setText (pdfName.isNotEmpty() ? pdfName : juce::String ("No local tab / PDF linked"), juce::dontSendNotification);
    v.headerTitleLabel.setText (inEditor ? juce::String ("Practice Manager")
                                         : has ? song->title : juce::String ("Choose your next song"),
                                juce::dontSendNotification);
    v.headerSubtitleLabel.setText (inEditor ? juce::String ("Song setup and progress")
                                            : has ? song->artist
                                                  : juce::String ("Drop audio or PDF here, or open the manager to add songs."),
                                   juce::dontSendNotification);

    v.resized();
}

void PracticeComponent::SongEditor::refreshLinkControls (const PracticeSong* song)
{
    auto& v = owner;
    const bool has = song != nullptr;
    const bool hasWebLoop = has && ! song->webLoops.empty();
    const bool hasLesson = has && song->youtubeUrl.isNotEmpty();
    const bool hasTabUrl = has && song->tabUrl.isNotEmpty();
    const bool hasPdf = has && song->pdf.isNotEmpty();
    const auto pdfName = hasPdf ? juce::File (song->pdf).getFileName() : juce::String();
    const bool inEditor = model.isManagerVisible();

    v.openLessonButton.setEnabled (inEditor ? (hasLesson || hasWebLoop) : has);
    v.openTabButton.setEnabled (inEditor ? hasTabUrl : has);
    v.openLessonButton.setComponentID (inEditor ? "" : "linkLesson");
    v.openTabButton.setComponentID (inEditor ? "" : "linkTab");
    v.openLessonButton.setButtonText (inEditor ? "OPEN" : "");
    v.openTabButton.setButtonText (inEditor ? "OPEN" : "");
    v.openLessonButton.getProperties().set (StyleProperty::hasLink, hasLesson || hasWebLoop);
    v.openTabButton.getProperties().set (StyleProperty::hasLink, hasTabUrl || hasPdf);
    v.openLessonButton.repaint();
    v.openTabButton.repaint();

    const bool visible = (inEditor && ! model.isCompact()) || (! inEditor && has && song->audio.isNotEmpty());
    v.openLessonButton.setVisible (visible);
    v.openTabButton.setVisible (visible);

    const juce::String lessonText = hasWebLoop ? "Open your saved loop in the web looper"
                                  : hasLesson  ? "Watch the saved YouTube lesson"
                                               : "Search YouTube for a lesson on this song. The web looper opens in a second window to loop it.";
    const juce::String tabText = hasTabUrl ? (hasPdf ? "Open the saved tab link or " + pdfName : juce::String ("Open the saved tab / sheet link"))
                                           : (hasPdf ? "Open " + pdfName
                                                     : juce::String ("Search for a tab for this song, then drag the link back here (or drop a PDF) to save it."));

    v.openLessonButton.setTooltip (hasWebLoop ? juce::String ("Open in Web Looper")
                                   : inEditor ? juce::String ("Open the saved YouTube link in your browser") : lessonText);
    v.openTabButton.setTooltip (inEditor ? juce::String ("Open the saved tab or sheet link in your browser") : tabText);
    v.openLessonButton.setTitle (hasWebLoop ? "Open in Web Looper"
                                 : inEditor ? "Open YouTube link"
                                 : hasLesson ? "Watch lesson" : "Find a lesson");
    v.openTabButton.setTitle (inEditor ? "Open tab link" : (hasTabUrl || hasPdf) ? "Open tab" : "Find a tab");

    const auto setCard = [] (LearnCard& card, bool link, const juce::String& title, const juce::String& subtitle)
    {
        if (card.hasLink == link && card.title == title && card.subtitle == subtitle)
            return;

        card.hasLink = link;
        card.title = title;
        card.subtitle = subtitle;
        card.repaint();
    };

    setCard (v.lessonCard, hasLesson, hasLesson ? "WATCH LESSON" : "FIND A LESSON",
             hasLesson ? "Saved YouTube link" : "Search YouTube + web looper");
    setCard (v.tabCard, hasTabUrl || hasPdf, (hasTabUrl || hasPdf) ? "OPEN TAB" : "FIND A TAB",
             hasTabUrl ? (hasPdf ? juce::String ("Saved link or PDF") : juce::String ("Saved tab / sheet link"))
                       : (hasPdf ? pdfName : juce::String ("Search for tabs")));
    v.lessonCard.setTooltip (lessonText);
    v.tabCard.setTooltip (tabText);
}

void PracticeComponent::SongEditor::updateSetlistCopies (const PracticeSong& song)
{
    if (auto* store = model.getSetlistStore())
        store->updateSong ({ song.artist, song.title, song.preset, song.id, song.tuning, song.catalogId });
}

void PracticeComponent::SongEditor::commitEditorFields()
{
    auto& v = owner;
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    song->title = v.titleEditor.getText();
    song->artist = v.artistEditor.getText();

    if (model.getSetlistStore() == nullptr)
        song->setlist = v.setlistEditor.getText().trim();

    song->youtubeUrl = v.lessonUrlEditor.getText().trim();
    song->tabUrl = v.tabUrlEditor.getText().trim();
    song->notes = v.notesEditor.getText();

    v.openLessonButton.setEnabled (song->youtubeUrl.isNotEmpty() || ! song->webLoops.empty());
    v.openTabButton.setEnabled (song->tabUrl.isNotEmpty());
    updateSetlistCopies (*song);
    model.markChanged();
    v.repaint();
}

void PracticeComponent::SongEditor::commitTuning()
{
    auto& v = owner;
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    song->tuning = v.tuningEditor.getText();
    updateSetlistCopies (*song);
    model.markChanged();
}

void PracticeComponent::SongEditor::commitLinkedPreset()
{
    auto* song = model.getSelectedSong();

    if (model.isFillingControls() || song == nullptr)
        return;

    const auto& box = owner.linkedPresetBox;
    song->preset = box.getSelectedId() <= 1 ? juce::String() : box.getText();
    updateSetlistCopies (*song);
    owner.linkedPresetChosen();
    model.markChanged();
}
