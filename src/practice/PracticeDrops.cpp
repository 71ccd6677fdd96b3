/*
 * Sorts what is dropped on the Practice view and turns it into changes of songs. The interest
 * checks only decide whether a drag is accepted; the drop itself filters its entries again. Links,
 * PDFs and audio are collected first and then applied in that order, while web-loop files go to
 * their import during the sorting. Links and PDFs share one path that edits the selected song or
 * builds a new one; several audio files become songs of their own whatever is selected.
 */
#include "practice/PracticeDrops.h"
#include "practice/DroppedLinks.h"

namespace
{
    const char* const audioExtensions = "wav;aiff;aif;flac;mp3;ogg;m4a";

    bool hasExtensionIn (const juce::String& entry, const char* extensions)
    {
        if (! DroppedLinks::isWellFormed (entry))
            return false;

        // juce::File expects an absolute path, so a bare name such as "tab.pdf" is turned away
        // before one is made.
        const auto path = entry.trim();
        return path.startsWithChar ('/') && juce::File (path).hasFileExtension (extensions);
    }
}

PracticeComponent::Drops::Drops (PracticeViewModel& m, Actions a) : model (m), actions (std::move (a)) {}

//==============================================================================
bool PracticeComponent::Drops::isInterestedInFiles (const juce::StringArray& entries) const
{
    // One usable entry is enough to accept the drag; filesDropped skips the unusable ones.
    for (int i = 0; i < juce::jmin (entries.size(), maxEntries); ++i)
        if (DroppedLinks::isWebLink (entries[i])
             || hasExtensionIn (entries[i], "wav;aiff;aif;flac;mp3;ogg;m4a;pdf;url;desktop;tonmarr-practice"))
            return true;

    return false;
}

bool PracticeComponent::Drops::isInterestedInText (const juce::String& text) const
{
    if (! DroppedLinks::isWellFormed (text))
        return false;

    const auto trimmed = text.trim();
    return trimmed.startsWith ("tonmarr://") || DroppedLinks::extractWebLink (trimmed).isNotEmpty();
}

void PracticeComponent::Drops::setHover (bool hover)
{
    model.setDropHover (hover);
}

//==============================================================================
void PracticeComponent::Drops::filesDropped (const juce::StringArray& entries)
{
    setHover (false);

    juce::StringArray links;
    juce::Array<juce::File> audio, pdfs;

    for (int i = 0; i < juce::jmin (entries.size(), maxEntries); ++i)
    {
        if (! DroppedLinks::isWellFormed (entries[i]))
            continue;

        const auto entry = entries[i].trim();

        // Tested before the links, and the entry counts as handled even when no import action is
        // set.
        if (hasExtensionIn (entry, "tonmarr-practice"))
        {
            if (actions.importWebLoopFile != nullptr)
                actions.importWebLoopFile (juce::File (entry));

            continue;
        }

        // The same link dropped twice is applied once.
        if (const auto link = DroppedLinks::linkFromDroppedEntry (entry); link.isNotEmpty())
        {
            links.addIfNotAlreadyThere (link);
            continue;
        }

        if (! entry.startsWithChar ('/'))
            continue;

        const juce::File file (entry);

        // Leaves out missing files and also folders, whose names may end in ".wav" too.
        if (! file.existsAsFile())
            continue;

        if (file.hasFileExtension (audioExtensions))
            audio.add (file);
        else if (file.hasFileExtension ("pdf"))
            pdfs.add (file);
    }

    for (const auto& link : links)
        applyDroppedLink (link);

    // A song holds one PDF path, so only the first PDF is used.
    if (! pdfs.isEmpty())
        attachPdf (pdfs.getFirst());

    if (audio.size() == 1)
    {
        // Room matters only when nothing is selected, because a selected song takes the track
        // without growing the library.
        if ((model.getSelectedSong() != nullptr || hasRoomFor (1)) && actions.setBackingTrack != nullptr)
            actions.setBackingTrack (audio.getFirst());
    }
    else if (audio.size() > 1)
    {
        const auto count = juce::jmin (audio.size(), maxNewSongs);

        // All or nothing: with 5 files and room for 3, no song is added.
        if (! hasRoomFor (count))
            return;

        std::vector<PracticeSong> added ((size_t) count);

        for (int i = 0; i < count; ++i)
        {
            added[(size_t) i].title = audio[i].getFileNameWithoutExtension();
            added[(size_t) i].audio = audio[i].getFullPathName();
        }

        // One call adds the whole batch, after the titles and paths are filled in.
        model.addSongs (std::move (added));
        model.markChanged();

        // With 620 audio files, 500 become songs and this message tells the player about the rest.
        if (audio.size() > count)
            model.showStatus ("Added the first " + juce::String (count) + " audio files as songs; drop the others separately.");
    }
}

void PracticeComponent::Drops::textDropped (const juce::String& text)
{
    setHover (false);

    if (! DroppedLinks::isWellFormed (text))
        return;

    const auto trimmed = text.trim();

    if (trimmed.startsWith ("tonmarr://"))
    {
        if (actions.importWebLoopLink != nullptr)
            actions.importWebLoopLink (trimmed);

        return;
    }

    if (const auto link = DroppedLinks::extractWebLink (trimmed); link.isNotEmpty())
        applyDroppedLink (link);
}

//==============================================================================
void PracticeComponent::Drops::applyDroppedLink (const juce::String& dropped)
{
    // The check returns the form that is stored; an empty result means the link is refused and no
    // song is touched.
    const auto link = DroppedLinks::checkedLink (dropped);

    if (link.isNotEmpty())
    {
        const bool video = DroppedLinks::isVideoLink (link);
        // The conditional picks the field itself, so a video link replaces the lesson link and any
        // other link the tab link.
        attachToSelectedOrNewSong ("New song", [link, video] (PracticeSong& song) { (video ? song.youtubeUrl : song.tabUrl) = link; });
    }
}

void PracticeComponent::Drops::attachPdf (const juce::File& file)
{
    if (file.existsAsFile() && file.hasFileExtension ("pdf"))
        attachToSelectedOrNewSong (file.getFileNameWithoutExtension(),
                                   [path = file.getFullPathName()] (PracticeSong& song) { song.pdf = path; });
}

void PracticeComponent::Drops::attachToSelectedOrNewSong (const juce::String& newTitle,
                                                          const std::function<void (PracticeSong&)>& attach)
{
    // The song is edited in place, so the model has to be told afterwards.
    if (auto* song = model.getSelectedSong())
    {
        attach (*song);
        model.noteSelectedSongEdited();
        return;
    }

    if (! hasRoomFor (1))
        return;

    PracticeSong song;
    song.title = newTitle;
    // Attached before the song is added, so that the list and the editor receive it complete.
    attach (song);
    model.addSongs ({ song });

    if (actions.openSongEditor != nullptr)
        actions.openSongEditor();

    model.markChanged();
}

//==============================================================================
bool PracticeComponent::Drops::hasRoomFor (int count)
{
    if (model.hasRoomFor (count))
        return true;

    model.showStatus ("The practice library is full (" + juce::String (PracticeLibrary::maxSongs)
                     + " songs). Nothing was added.");
    return false;
}
