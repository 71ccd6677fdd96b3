/*
 * Brings audio files into the two parts and reports the outcome. A drop (filesDropped) and the
 * chooser (addAudioToPart) both lead to importAudio(), which checks the request, starts the import
 * job and returns; the job's callback then sets the play mode and the status text. dropHoverPart
 * holds the part under a drag, and a change of it repaints the strips.
 */
#include "jam/JamPartDrops.h"
#include "jam/LoopFolderScan.h"
#include "sources/RiffRecorder.h"

const juce::Colour JamPartDrops::accentColour { 0xff39b3e6 };
const juce::Colour JamPartDrops::failureColour { 0xffe25555 };
const juce::Colour JamPartDrops::addFailureColour { 0xffe6c35c };

JamPartDrops::JamPartDrops (RiffRecorder& jam) : engine (jam), importJob (jam)
{
    chooseAudioFile = [this] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        // The member keeps the chooser alive while its window is open, since launchAsync returns
        // at once.
        chooser = std::make_unique<juce::FileChooser> (title, start, LoopFolderScan::audioPatterns);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weak = std::weak_ptr<bool> (alive), chosen = std::move (chosen)] (const juce::FileChooser& fc)
                              {
                                  // The weak pointer expires with this object, so a late answer
                                  // doesn't reach a callback that captured it.
                                  if (! weak.expired() && chosen != nullptr)
                                      chosen (fc.getResult());
                              });
    };
}

JamPartDrops::~JamPartDrops() = default;

int JamPartDrops::partAt (juce::Point<int> point) const
{
    auto inPart = [&] (int part)
    {
        return (getPartRow != nullptr && getPartRow (part).contains (point))
            || (getPartStrip != nullptr && getPartStrip (part).contains (point));
    };

    // A is tested first and wins where areas overlap. B counts only while the looper has two
    // parts: with one part, a point in B's strip alone gives -1.
    if (inPart (0))
        return 0;

    return inPart (1) && engine.hasTwoParts() ? 1 : -1;
}

juce::String JamPartDrops::partDisplayName (int part) const
{
    const auto name = getPartName != nullptr ? getPartName (part).trim() : juce::String();
    return name.isNotEmpty() ? name : juce::String (part == 0 ? "Verse" : "Chorus");
}

void JamPartDrops::repaintParts()
{
    if (repaintArea == nullptr)
        return;

    juce::Rectangle<int> area;

    // Both strips are repainted, because the highlight may leave one as it enters the other.
    for (int part = 0; part < 2; ++part)
        if (getPartStrip != nullptr)
            area = area.getUnion (getPartStrip (part));

    repaintArea (area.expanded (2));
}

bool JamPartDrops::isInterestedInFiles (const juce::StringArray& files) const
{
    if (isJamManagerOpen != nullptr && isJamManagerOpen())
        return false;

    // One audio file among several is enough; filesDropped() picks the first.
    for (const auto& f : files)
        if (LoopFolderScan::isAudioFile (juce::File (f)))
            return true;

    return false;
}

bool JamPartDrops::isLoopDescription (const juce::var& description)
{
    if (! description.isString())
        return false;

    const auto path = description.toString();
    // The path test comes first because juce::File expects an absolute path.
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile() && LoopFolderScan::isAudioFile (juce::File (path));
}

void JamPartDrops::dragMoved (juce::Point<int> point)
{
    const auto part = partAt (point);

    // The exchange stores the new part and returns the old one, so moves within one part cause no
    // repaint.
    if (std::exchange (dropHoverPart, part) != part)
        repaintParts();
}

void JamPartDrops::dragExited()
{
    if (std::exchange (dropHoverPart, -1) != -1)
        repaintParts();
}

void JamPartDrops::filesDropped (const juce::StringArray& files, juce::Point<int> point)
{
    const auto part = partAt (point);
    dropHoverPart = -1;
    repaintParts();

    auto status = [this] (const juce::String& text, juce::Colour colour)
    {
        if (showStatus != nullptr)
            showStatus (text, colour);
    };

    if (part < 0)
    {
        status (engine.isLooperMode() ? juce::String ("Drop onto loop A or B")
                                      : "Drop onto the " + partDisplayName (0) + " or the " + partDisplayName (1),
                juce::Colour (0xff7f8995));
        return;
    }

    juce::File file;

    // A text file followed by two audio files imports the first audio file; the rest are ignored.
    for (const auto& f : files)
        if (LoopFolderScan::isAudioFile (juce::File (f)))
        {
            file = juce::File (f);
            break;
        }

    if (file == juce::File() || ! file.existsAsFile())
        return;

    importAudio (file, part, failureColour);
}

// Reads the bar count from the engine, so it fits only after the import is done. In looper mode,
// part 0 with 4 bars and nothing cut ends in "A  (4 bars)".
juce::String JamPartDrops::importedText (const juce::File& file, int part, bool truncated) const
{
    const auto label = engine.isLooperMode() ? juce::String (part == 0 ? "A" : "B") : partDisplayName (part);
    return "Imported  " + file.getFileNameWithoutExtension() + juce::String::fromUTF8 ("  \xe2\x86\x92  ") + label
         + "  (" + juce::String (engine.getPartBars (part)) + " bars)"
         + (truncated ? ", shortened to the looper's 60 s" : "");
}

void JamPartDrops::importAudio (const juce::File& file, int part, juce::Colour failure)
{
    auto status = [this] (const juce::String& text, juce::Colour colour)
    {
        if (showStatus != nullptr)
            showStatus (text, colour);
    };

    // One import runs at a time; a second request is turned away, not queued.
    if (importJob.isRunning())
    {
        status ("Still importing the last file", failure);
        return;
    }

    if ((part == 1 && ! engine.hasTwoParts()) || part < 0 || part > 1 || ! LoopFolderScan::isAudioFile (file)
        || (isCapturing != nullptr && isCapturing()))
    {
        status ("Import failed", failure);
        return;
    }

    const auto started = importJob.start (part, file, [this, file, part, failure, status] (bool imported, bool truncated)
    {
        if (! imported)
        {
            status ("Import failed", failure);
            return;
        }

        followImportedPart (part);
        status (importedText (file, part, truncated), accentColour);
    });

    if (started)
        status ("Importing  " + file.getFileNameWithoutExtension() + "...", juce::Colour (0xff7f8995));
    else
        status ("Import failed", failure);
}

void JamPartDrops::followImportedPart (int part)
{
    // Play mode 2 covers both parts, so it is chosen once both hold a loop. Otherwise the mode is
    // the part's own number: a first loop in B sets mode 1 and makes B active.
    if (engine.partHasLoop (0) && engine.partHasLoop (1))
    {
        engine.setPlayMode (2);
    }
    else
    {
        engine.setPlayMode (part);
        engine.setActivePart (part);
    }

    if (refreshControls != nullptr)
        refreshControls();
}

void JamPartDrops::addAudioToPart (int part)
{
    const auto loopFolder = getLoopFolder != nullptr ? getLoopFolder() : juce::File();
    const auto start = loopFolder.isDirectory() ? loopFolder : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    chooseAudioFile ("Add audio to the " + partDisplayName (part), start, [this, part] (const juce::File& file)
    {
        // A cancelled chooser gives an empty File, which ends here without a message. Capturing is
        // checked because it may have begun while the chooser was open.
        if (! file.existsAsFile() || ! LoopFolderScan::isAudioFile (file) || (isCapturing != nullptr && isCapturing()))
            return;

        importAudio (file, part, addFailureColour);
    });
}
