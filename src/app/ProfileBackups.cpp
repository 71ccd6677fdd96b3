/*
 * Writes profile folders to zip files, thins out old backups and restores a zip into the Default
 * profile. The manual, automatic and restore paths share writeBackupZip. restoreBackup unpacks
 * into a staging folder, adds the files that only the current profile has, backs that profile up
 * and then swaps the staging folder in. Up to that swap the Default folder is only read, so an
 * earlier failure costs no more than the staging folder. Failures come back as false with a text
 * for the player in error.
 */
#include "app/ProfileBackups.h"
#include "app/ProfileStore.h"
#include "app/Diagnostics.h"
#include "app/HeartbeatStream.h"
#include "platform/ChildPath.h"
#include "platform/ConfinedFolder.h"
#include "platform/SafeFile.h"
#include "platform/Utf8.h"

namespace
{
    juce::String today()
    {
        return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    }

    // Compared with names already in lower case, so the entries here must be lower case too.
    const char* const refusedEndings[] = { ".exe", ".dll", ".lnk", ".bat", ".cmd", ".ps1" };

    // Previous-Default-<stamp> or Previous-Default-restore-<stamp>.
    bool isPreviousFolderName (const juce::String& name)
    {
        auto stamp = name.fromFirstOccurrenceOf ("Previous-Default-", false, true);
        if (! name.startsWithIgnoreCase ("Previous-Default-"))
            return false;
        if (stamp.startsWithIgnoreCase ("restore-"))
            stamp = stamp.substring (8);

        // The accepted form is nnnn-nn-nn-nnnnnn-hhhhhhhh, with n a digit and h a lower-case hex
        // digit: 17 characters of date and time, a dash and eight more.
        if (stamp.length() != 26)
            return false;

        for (int i = 0; i < 26; ++i)
        {
            const auto c = stamp[i];
            const bool dash = i == 4 || i == 7 || i == 10 || i == 17;
            if (dash ? c != '-' : (i < 17 ? ! juce::CharacterFunctions::isDigit (c)
                                          : ! juce::String ("0123456789abcdef").containsChar (c)))
                return false;
        }

        return true;
    }
}

namespace ProfileBackups
{
using namespace ProfileStore;

juce::File getBackupsFolder()
{
    const auto folder = getDefaultMediaFolder().getChildFile ("Backups");
    folder.createDirectory();
    return folder;
}

juce::File getDefaultBackupFile()
{
    ensureProfiles();
    // The name carries the day but no time, so a second backup of the profile on the same day gets
    // the same name.
    return getBackupsFolder().getChildFile ("Tonmarr-" + getActiveProfileName() + "-" + today() + ".zip");
}

// The prefix builds up the path inside the zip: b.xml in a subfolder a becomes a/b.xml. Folders
// get no entry of their own, so an empty one is not in the backup.
void addFolderToZip (juce::ZipFile::Builder& builder, const juce::File& folder, const juce::String& prefix)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& item = entry.getFile();

        if (entry.isDirectory())
            addFolderToZip (builder, item, prefix + item.getFileName() + "/");
        else if (! SafeFile::isTemporaryName (item.getFileName()))   // a save running now renames it away
            builder.addFile (item, 9, prefix + item.getFileName());
    }
}

bool writeBackupZip (const juce::File& folder, const juce::File& target, juce::String& error)
{
    if (! folder.isDirectory())
    {
        error = "Profile folder is missing.";
        return false;
    }

    if (! target.getParentDirectory().createDirectory())
    {
        error = "Could not create the backup folder.";
        return false;
    }

    juce::ZipFile::Builder builder;
    // Only notes which files belong in the zip; their contents are read in writeToStream.
    addFolderToZip (builder, folder, {});

    // Into a temporary file, synced, then renamed over the target.
    bool written = false;
    const auto failure = SafeFile::writeWith (target, [&] (juce::OutputStream& stream)
    {
        HeartbeatStream out (stream);
        written = builder.writeToStream (out, nullptr);
        return written;
    });

    if (failure.isNotEmpty())
    {
        Diagnostics::log ("Backup not written: " + failure);
        // written tells the two failures apart: when it is true the zip itself was complete and
        // saving it went wrong.
        error = written ? "Could not save the backup file." : "Could not write the backup zip.";
        return false;
    }

    return true;
}

bool backupActiveProfile (const juce::File& target, juce::String& error)
{
    return writeBackupZip (getActiveProfileFolder(), target, error);
}

// Drops the dash and eight hex digits at the end of the stamp and returns the 17 characters before
// them, as in nnnn-nn-nn-nnnnnn. Compared as text these sort by time, whatever words stand in
// front.
juce::String stampSortKey (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    return name.dropLastCharacters (9).getLastCharacters (17);
}

// Sorts by descending key and deletes from index keep onwards: of 16 items with keep at 14, those
// at 14 and 15 go. The keys must therefore sort as text in order of time. Folders are deleted with
// all they contain.
void pruneToNewest (juce::Array<juce::File> items, int keep, std::function<juce::String (const juce::File&)> sortKey)
{
    std::sort (items.begin(), items.end(),
               [&] (const juce::File& a, const juce::File& b) { return sortKey (a) > sortKey (b); });

    for (int i = keep; i < items.size(); ++i)
        items[i].isDirectory() ? items[i].deleteRecursively() : items[i].deleteFile();
}

bool runAutomaticBackup (juce::String& error, bool force, const juce::StringArray& unreadableFiles)
{
    ensureProfiles();

    if (getActiveProfileName() != "Default")
    {
        error = "Default profile is not active.";
        return false;
    }

    const auto backups = getBackupsFolder();
    const auto automatic = backups.getChildFile ("Automatic");
    automatic.createDirectory();
    const auto target = automatic.getChildFile ("Tonmarr-Default-" + today() + ".zip");

    const bool damaged = ! unreadableFiles.isEmpty();

    // One zip a day is enough unless force asks for a fresh one. When files were unreadable, even
    // force doesn't replace today's zip, which may still hold them intact.
    if (target.existsAsFile() && (! force || damaged))
        return true;

    if (! writeBackupZip (getActiveProfileFolder(), target, error))
        return false;

    // Nothing is pruned after a backup with unreadable files, so older backups from before the
    // damage aren't pushed out.
    if (damaged)
        return true;

    // These names differ only in their date, so the file name itself serves as the key.
    pruneToNewest (automatic.findChildFiles (juce::File::findFiles, false, "Tonmarr-*.zip", juce::File::FollowSymlinks::no),
                   14, [] (const juce::File& f) { return f.getFileName(); });
    // The words before the stamp can differ in these names, so they are ordered by the stamp
    // alone.
    pruneToNewest (backups.findChildFiles (juce::File::findFiles, false, "Tonmarr-*-before-*.zip", juce::File::FollowSymlinks::no),
                   10, stampSortKey);

    // Only folders named the way a migration or restore names them: a folder
    // the player made is never deleted.
    juce::Array<juce::File> previous;
    for (const auto& folder : backups.findChildFiles (juce::File::findDirectories, false, "Previous-*", juce::File::FollowSymlinks::no))
        if (isPreviousFolderName (folder.getFileName()))
            previous.add (folder);
    pruneToNewest (previous, 3, stampSortKey);

    return true;
}

// One known file is enough, so a backup of a profile that never saved some of them is accepted.
bool looksLikeProfileFolder (const juce::File& folder)
{
    // jams.xml is the jam library's name; jam.xml is accepted as well.
    for (auto* name : { "audio_settings.xml", "presets.xml", "last_session.xml", "last_scene.xml",
                        "ui_settings.xml", "practice.xml", "jam.xml", "jams.xml" })
        if (folder.getChildFile (name).existsAsFile())
            return true;

    return false;
}

bool isSafeBackupEntry (const juce::ZipFile::ZipEntry& entry)
{
    // The archive's names are bytes that JUCE takes as UTF-8 unchecked.
    if (! Utf8::isValid (entry.filename))
        return false;

    // Backslashes are judged as separators, so a\..\b is seen as a path with a parent step.
    // extractBackup makes the same replacement, so the name checked here is the name it uses.
    const auto name = entry.filename.replaceCharacter ('\\', '/');

    if (entry.isSymbolicLink || name.startsWithChar ('/') || name.containsChar (':') || name.contains ("//")
        || name.length() > 512)
        return false;

    // A folder entry such as a/ leaves an empty last part; without it the entry counts as one
    // component.
    auto components = juce::StringArray::fromTokens (name, "/", {});
    components.removeEmptyStrings (true);

    if (components.isEmpty() || components.size() > 8)
        return false;

    // "~" and "~user" would be home folders to the path functions.
    for (const auto& component : components)
        if (! isSafeFileName (component) || ChildPath::checkName (component).isNotEmpty())
            return false;

    return ! (name == "." || name == ".." || name.startsWith ("./") || name.startsWith ("../")
              || name.contains ("/../") || name.endsWith ("/.."));
}

// Runs over the entries twice: the first pass judges all of them without writing, the second
// unpacks. When it returns false the staging folder may be partly filled, and restoreBackup
// deletes it.
bool extractBackup (juce::ZipFile& zip, const juce::File& staging, juce::String& error)
{
    constexpr juce::int64 entryLimit = 128 * 1024 * 1024;
    constexpr juce::int64 totalLimit = 512 * 1024 * 1024;

    const auto count = zip.getNumEntries();
    if (count < 1 || count > 2048)
    {
        error = "That backup has an unsupported number of files.";
        return false;
    }

    juce::StringArray seen;
    juce::int64 declared = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || ! isSafeBackupEntry (*entry))
        {
            error = "That backup contains an unsafe file path.";
            return false;
        }

        const auto lower = entry->filename.replaceCharacter ('\\', '/').toLowerCase();
        const bool refusedType = std::any_of (std::begin (refusedEndings), std::end (refusedEndings),
                                              [&] (const char* ending) { return lower.endsWith (ending); });
        // Names are compared in lower case, so A.xml and a.xml count as duplicates.
        if (seen.contains (lower) || refusedType)
        {
            error = "That backup contains a duplicate or unsupported file.";
            return false;
        }
        seen.add (lower);

        // Both numbers are bounded before they are added up, so the sum can't overflow.
        if (entry->uncompressedSize < 0 || entry->uncompressedSize > entryLimit
            || declared + entry->uncompressedSize > totalLimit)
        {
            error = "That backup is too large to restore.";
            return false;
        }
        declared += entry->uncompressedSize;
    }

    // Every file is created new below the staging folder, never through a
    // link, so an entry can neither leave it nor change a file already there.
    juce::String why;
    const auto folder = ConfinedFolder::createNew (staging, why);

    if (folder == nullptr)
    {
        error = "Could not prepare the restore folder.";
        return false;
    }

    // Counts the bytes really unpacked, since the sizes summed above are only what the archive
    // declares.
    juce::int64 total = 0;
    juce::HeapBlock<char> chunk (65536);

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto name = entry->filename.replaceCharacter ('\\', '/');
        // For a/b/c.xml the parent is a/b; for c.xml it is empty.
        const auto parent = name.containsChar ('/') ? name.upToLastOccurrenceOf ("/", false, false) : juce::String();

        // A zip need not list its folders, so those of a file entry are created here as well.
        if (name.endsWithChar ('/') || parent.isNotEmpty())
        {
            if (folder->createFolders (name.endsWithChar ('/') ? name : parent).isNotEmpty())
            {
                error = "Could not create a restore folder.";
                return false;
            }

            if (name.endsWithChar ('/'))
                continue;
        }

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        auto out = folder->createFile (name, why, 32768);
        if (in == nullptr || out == nullptr)
        {
            error = "Could not extract a backup file.";
            return false;
        }

        juce::int64 written = 0;
        for (;;)
        {
            Diagnostics::heartbeat();
            const auto got = in->read (chunk.get(), 65536);
            // A negative count is a read error, while zero below is the normal end of the entry.
            if (got < 0)
            {
                error = "Could not read a backup file.";
                return false;
            }
            if (got == 0)
                break;

            // Both limits are tested before the write, so the chunk that would pass them never
            // reaches the disk.
            if (written + got > entryLimit || total + got > totalLimit || ! out->write (chunk.get(), (size_t) got))
            {
                error = "That backup exceeds the restore limit.";
                return false;
            }

            written += got;
            total += got;
        }

        // Flushed first, so that an error in writing the buffered rest shows in getError. The size
        // must then match the declared one, which catches an entry that ended early.
        out->flush();
        if (out->getError() != 0 || written != entry->uncompressedSize
            || ! ChildPath::makeRelative (staging, name).existsAsFile())
        {
            error = "A backup file was incomplete.";
            return false;
        }
    }

    return true;
}

namespace
{
    // The files under folder, by their path relative to it with "/" between names.
    juce::StringArray relativeFilePaths (const juce::File& folder)
    {
        juce::StringArray paths;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            paths.add (entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

        paths.sort (true);
        return paths;
    }

    // Copies into staging every file of the current profile it lacks; false when one could not be copied.
    bool keepMissingFiles (const juce::File& current, const juce::File& staging, juce::StringArray& kept)
    {
        // Without a current profile there is nothing to keep, which counts as success.
        if (! current.isDirectory())
            return true;

        const auto restored = relativeFilePaths (staging);

        for (const auto& path : relativeFilePaths (current))
        {
            const auto source = ChildPath::makeRelative (current, path);
            // Testing the target as well as the list also catches a folder from the backup that
            // stands where the current profile has a file; the backup wins.
            const auto target = ChildPath::makeRelative (staging, path);

            // A link is not the player's data: it is not followed into the new profile.
            if (restored.contains (path) || target.exists() || source.isSymbolicLink())
                continue;

            // Stopping makes restoreBackup give up, where skipping would lose one of the player's
            // files unnoticed.
            if (source == juce::File() || target == juce::File() || SafeFile::copy (source, target).isNotEmpty())
                return false;

            kept.add (path);
        }

        return true;
    }
}

juce::String describeRestore (const juce::StringArray& restoredFiles, const juce::StringArray& keptFiles)
{
    if (keptFiles.isEmpty())
        return "Restored into Default";

    return "Restored " + restoredFiles.joinIntoString (", ") + " into Default; kept the current "
           + keptFiles.joinIntoString (", ") + " (not in the backup)";
}

// restoredFiles and keptFiles may be null and are filled only on success.
bool restoreBackup (const juce::File& zipFile, juce::String& error, juce::StringArray* restoredFiles,
                    juce::StringArray* keptFiles)
{
    ensureProfiles();

    if (! zipFile.existsAsFile())
    {
        error = "Backup file not found.";
        return false;
    }

    juce::ZipFile zip (zipFile);
    const auto profiles = getProfilesFolder();
    // The random part keeps a folder left by an earlier restore from clashing. Staging sits beside
    // Default, so the swap can be a rename within one folder.
    const auto staging = profiles.getChildFile (".Default-restore-" + randomHex32());

    if (! extractBackup (zip, staging, error))
    {
        staging.deleteRecursively();
        return false;
    }

    if (! looksLikeProfileFolder (staging))
    {
        // A zip made from the profile folder itself has a single folder on top, as in
        // Default/presets.xml. Its contents are then lifted one level.
        const auto entries = staging.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);

        if (entries.size() == 1 && entries[0].isDirectory() && looksLikeProfileFolder (entries[0]))
        {
            // Out of the way first: the inner folder may hold an item of its own name.
            const auto inner = staging.getChildFile (".inner-" + randomHex32());
            bool moved = renameItem (entries[0], inner);

            // renameItem stands before the moved test, so each item is tried even after one has
            // failed.
            for (const auto& item : inner.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                moved = renameItem (item, staging.getChildFile (item.getFileName())) && moved;

            if (! moved)
            {
                staging.deleteRecursively();
                error = "Could not extract a backup file.";
                return false;
            }

            inner.deleteRecursively();
        }
    }

    // Tested again because the contents may have been lifted since; a zip that fits neither layout
    // ends here.
    if (! looksLikeProfileFolder (staging))
    {
        staging.deleteRecursively();
        error = "That zip does not contain Tonmarr settings.";
        return false;
    }

    // One stamp names both the zip and the archived folder of this restore, so the two can be
    // matched later.
    const auto stamp = makeStamp();
    const auto backups = getBackupsFolder();
    const auto defaultFolder = profiles.getChildFile ("Default");

    // A backup without some of the profile's files keeps the current ones.
    const auto fromBackup = relativeFilePaths (staging);
    juce::StringArray kept;

    // fromBackup is listed before this call, which adds the current files to staging; afterwards
    // the two kinds could no longer be told apart.
    if (! keepMissingFiles (defaultFolder, staging, kept))
    {
        staging.deleteRecursively();
        error = "Could not keep the current files the backup does not have.";
        return false;
    }

    // The zip of the current profile has to succeed before the swap; without it the restore is
    // abandoned and Default stays as it is.
    if (! writeBackupZip (defaultFolder, backups.getChildFile ("Tonmarr-Default-before-restore-" + stamp + ".zip"), error))
    {
        staging.deleteRecursively();
        return false;
    }

    // Kept in a variable because the comparison at the end uses this text to tell at which step
    // swapInDefault failed, and so whether staging is deleted.
    const juce::String archiveError ("Could not archive the current Default profile.");
    if (swapInDefault (staging, defaultFolder, backups.getChildFile ("Previous-Default-restore-" + stamp),
                       archiveError.toRawUTF8(), "Could not replace the Default profile.", error))
    {
        if (restoredFiles != nullptr)
            *restoredFiles = fromBackup;

        if (keptFiles != nullptr)
            *keptFiles = kept;

        if (! kept.isEmpty())
            Diagnostics::log ("Restore: the backup lacked " + kept.joinIntoString (", ") + "; the current ones were kept");

        return true;
    }

    // After a failed final rename the staging folder stays.
    if (error == archiveError)
        staging.deleteRecursively();
    return false;
}
}
