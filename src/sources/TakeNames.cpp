/*
 * Picks the name for the next take. The song title becomes a legal file name, that name gives the
 * prefix, and the number is one above the highest found on disk or handed out before. The cleaned
 * title also names the song's subfolder, so prefix and folder have to come from the same text.
 */
#include "sources/TakeNames.h"
#include "platform/ChildPath.h"

juce::String TakeNames::safeSongName (const juce::String& song)
{
    auto safe = juce::File::createLegalFileName (song.trim());

    while (safe.endsWithChar ('.') || safe.endsWithChar (' '))
        safe = safe.dropLastCharacters (1);

    // Never a home folder or a hidden one, and short enough for the take
    // names made from it.
    return ChildPath::cleanName (safe, {}, '_', maxSongNameBytes);
}

juce::String TakeNames::prefixFor (const juce::String& safeSong)
{
    return safeSong.isEmpty() ? juce::String ("Take ") : safeSong + " - Take ";
}

int TakeNames::numberIn (const juce::String& name, const juce::String& prefix)
{
    if (! name.startsWithIgnoreCase (prefix))
        return 0;

    int number = 0;
    auto rest = name.substring (prefix.length()).getCharPointer();

    // Nine digits at most keep the number within an int; "Take 12b" gives 12 and "Take x" gives 0.
    for (int digits = 0; digits < 9 && juce::CharacterFunctions::isDigit (*rest); ++digits, ++rest)
        number = number * 10 + (int) (*rest - '0');

    return number;
}

juce::String TakeNames::next (const juce::String& song, const juce::File& recordingsFolder)
{
    const auto safe = safeSongName (song);
    const auto prefix = prefixFor (safe);
    const auto key = prefix.toLowerCase();
    // Starting from the remembered number keeps a name from being given twice when the earlier
    // take was not written or has been deleted. The lower-case key makes "Song" and "SONG" count
    // together.
    int n = numbers.contains (key) ? numbers[key] : 0;

    juce::Array<juce::File> folders { recordingsFolder };

    if (safe.isNotEmpty())
        folders.add (ChildPath::make (recordingsFolder, safe));

    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;

        // "Take 2.WAV" counts too, as it would on a file system that ignores case.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (entry.getFile().hasFileExtension ("wav"))
                n = juce::jmax (n, numberIn (entry.getFile().getFileNameWithoutExtension(), prefix));
    }

    numbers.set (key, n + 1);
    return prefix + juce::String (n + 1);
}
