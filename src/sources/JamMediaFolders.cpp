/*
 * Resolves folders below the media root and, on the way, sets off the move from the older layout.
 * The order matters in jamsMediaFolder: a missing root returns before anything is created, the
 * subfolders are prepared next, and only then does the migration run.
 */
#include "sources/JamMediaFolders.h"
#include "app/ProfileStore.h"
#include "platform/DataRoot.h"

juce::File jamsMediaFolder (bool exports)
{
    const auto media = ProfileStore::getMediaFolder();
    const auto jams = media.getChildFile ("Jams");
    const auto target = jams.getChildFile (exports ? "Exports" : "Sessions");

    if (isMediaFolderMissing())
        return target;

    // Before a move starts, the older installation's folders join the media root.
    if (! jams.getChildFile (".sessions-and-exports").existsAsFile()
         && ! media.getChildFile (".tonmarr-layout-pending").existsAsFile())
    {
        mediaSubfolder ("Jams");
        mediaSubfolder ("Loops");
    }

    if (ProfileStore::migrateJamFolderLayout (media))
        return target;

    const auto fallback = exports ? media.getChildFile ("Loops") : media.getChildFile (".tonmarr-sessions-staging");

    // While the migration reports false, the old folder wins if it exists, then the new one, and
    // Jams itself is the last resort.
    if (fallback.isDirectory())
        return fallback;

    return target.isDirectory() ? target : jams;
}

juce::File jamsExportsFolder()
{
    return jamsMediaFolder (true);
}

juce::File riffsFolder()
{
    if (! isDemoProfile() && DataRoot::configHome().getChildFile ("Strumhall").getChildFile ("Riffs").isDirectory())
        return mediaSubfolder ("Riffs");

    const auto folder = ProfileStore::getMediaFolder().getChildFile ("Riffs");

    // The count takes in files and folders, so a single entry keeps the folder.
    if (! isMediaFolderMissing() && folder.isDirectory()
         && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteRecursively();

    return folder;
}
