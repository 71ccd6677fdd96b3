/*
 * Turns a jam's name into a folder under the export root and proposes file names inside it. open()
 * cleans the name, creates the folder if needed and remembers whether this call created it.
 * discardIfEmpty() relies on that memory, so it can only remove the folder made by the latest
 * open().
 */
#include "jam/JamExportFolder.h"
#include "platform/ChildPath.h"
#include "platform/SafeFile.h"

JamExportFolder::JamExportFolder (juce::File exportsRoot) : root (std::move (exportsRoot)) {}

juce::String JamExportFolder::legalFileName (const juce::String& name)
{
    auto legal = name.removeCharacters ("#@,;:<>*^|?\\/\"");

    if (legal.length() > 128)
    {
        // A 130-character name ending in ".wav" has its dot at 126, within the last 12, so the
        // first 124 characters and ".wav" are kept. An earlier dot counts as part of the name and
        // is cut like the rest.
        const auto dot = legal.lastIndexOfChar ('.');
        const auto extension = dot >= 0 && dot >= legal.length() - 12 ? legal.substring (dot) : juce::String();
        legal = legal.substring (0, 128 - extension.length()) + extension;
    }

    return legal;
}

namespace
{
    juce::String withoutTrailingDotsAndSpaces (const juce::String& text)
    {
        // Windows drops trailing dots and spaces from names, so the folder on disk would differ
        // from the one asked for.
        return text.trimCharactersAtEnd (". ");
    }
}

juce::String JamExportFolder::cleanName (const juce::String& name)
{
    // Trailing dots are trimmed after the illegal characters go, because removing those can expose
    // new ones: "Jam.?" becomes "Jam." and then "Jam".
    const auto cleaned = withoutTrailingDotsAndSpaces (legalFileName (name.trim()));
    return ChildPath::cleanName (cleaned, {});
}

juce::File JamExportFolder::open (const juce::String& givenName, juce::String& error)
{
    error = {};
    const auto name = cleanName (givenName);

    if (name.isEmpty())
        return {};

    const auto folder = ChildPath::make (root, name);
    // Asked before createDirectory, since afterwards a new folder and an old one look the same.
    const auto existed = folder.isDirectory();

    if (folder == juce::File() || (! existed && folder.createDirectory().failed()) || ! folder.isDirectory())
    {
        error = "The jam's export folder could not be created.";
        return {};
    }

    jamName = name;
    // Opening a folder that already existed clears the memory, so it is not removed even if it is
    // empty.
    createdFolder = existed ? juce::File() : folder;
    return folder;
}

void JamExportFolder::discardIfEmpty (const juce::File& folder)
{
    if (folder == juce::File() || folder != createdFolder || ! folder.isDirectory() || ! folder.isAChildOf (root))
        return;

    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) > 0)
        return;

    // Hidden entries did not count above, so they are deleted along with the folder.
    if (folder.deleteRecursively (false))
        createdFolder = juce::File();
}

juce::File JamExportFolder::loopFile (const juce::File& folder, const juce::String& partLabel)
{
    // The part label is the player's: a line break in it becomes "_".
    const auto base = withoutTrailingDotsAndSpaces (legalFileName (folder.getFileName() + "-" + partLabel));
    // Four bytes of the name limit are held back for ".wav".
    return ChildPath::make (folder, ChildPath::cleanName (base, folder.getFileName(), '_', SafeFile::maxNameBytes - 4) + ".wav");
}

juce::File JamExportFolder::mixFile (const juce::File& folder)
{
    return folder.getChildFile (folder.getFileName() + "-mix.wav");
}

juce::File JamExportFolder::practiceFile (const juce::File& folder)
{
    const auto base = folder.getFileName() + "-practice";
    auto file = folder.getChildFile (base + ".wav");
    const auto separator = juce::CharacterFunctions::isDigit (base.getLastCharacter()) ? "_" : "";

    // With "Blues-practice.wav" taken, the next tries are "Blues-practice2.wav", then
    // "Blues-practice3.wav".
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (base + separator + juce::String (n) + ".wav");

    return file;
}
