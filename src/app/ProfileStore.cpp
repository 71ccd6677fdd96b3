/*
 * Works out where profiles and media live on disk, creates those folders and carries older layouts
 * forward. Paths build on getDataRoot(), which settles once per run whether the profiles sit in
 * the app data folder or still in Documents. The getters for the active profile first run
 * ensureProfiles(), which fills Default and imports older files once per run. The migrations share
 * one pattern: archive or stage, rename into place, then remove the old items, with marker files
 * or existence tests telling a later run how far an earlier one got.
 */
#include "app/ProfileStore.h"
#include "app/ProfileBackups.h"
#include "app/Diagnostics.h"
#include "app/MediaFolderMover.h"
#include "platform/ChildPath.h"
#include "platform/PosixIo.h"
#include "platform/SafeFile.h"
#include "platform/SafeXml.h"
#include "platform/Trash.h"

#include <TonmarrBinaryData.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace
{
    // Upper bound for storage.xml, 1048576 bytes; readConfiguredMediaFolder() passes it to the XML
    // reader.
    constexpr juce::int64 storageFileLimit = 1024 * 1024;
    // The largest file of a profile (presets.xml, last_session.xml).
    constexpr juce::int64 maxRewrittenFileBytes = 1073741824;

    // Set by the first ensureProfiles() call and never reset, so the bootstrap runs once per
    // process.
    std::atomic<bool> profilesEnsured { false };

    juce::StringArray bootstrapNotes;

    // The bootstrap runs before the log file opens: its lines wait for it too.
    void note (const juce::String& text)
    {
        // The text goes both to the log and into the list, which takeBootstrapNotes() hands over
        // later.
        Diagnostics::log (text);
        bootstrapNotes.add (text);
    }

    // Writes the built-in XML files into folder. A failed file does not stop the others, but it
    // does suppress the closing success note.
    void installStarterProfile (const juce::File& folder)
    {
        struct Starter { const char* name; const char* data; int size; };
        const Starter starters[] = {
            { "presets.xml",  TonmarrBinaryData::presets_xml,  TonmarrBinaryData::presets_xmlSize },
            { "setlists.xml", TonmarrBinaryData::setlists_xml, TonmarrBinaryData::setlists_xmlSize },
            { "jams.xml",     TonmarrBinaryData::jams_xml,     TonmarrBinaryData::jams_xmlSize },
        };

        bool failed = false;
        for (const auto& starter : starters)
        {
            // Anything already under that name stays, so this adds missing files and never resets
            // a profile.
            const auto target = folder.getChildFile (starter.name);
            if (target.exists())
                continue;

            if (SafeFile::write (target, starter.data, (size_t) starter.size).isNotEmpty())
            {
                note ("Could not write the starter " + juce::String (starter.name));
                failed = true;
            }
        }

        if (folder.isDirectory() && ! failed)
            note ("Installed the starter profile");
    }

    // Tests a name without its extension against the Windows device names. Case and outer spaces
    // are ignored, so "con " matches CON.
    bool isReservedDeviceName (const juce::String& stem)
    {
        const auto upper = stem.trim().toUpperCase();

        for (auto* reserved : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
            if (upper == reserved)
                return true;

        // COM and LPT count only with one digit from 1 to 9: "lpt1" is reserved, while "COM0" and
        // "COM10" are not. The length test comes first, so index 3 exists when it is read.
        return upper.length() == 4
            && (upper.startsWith ("COM") || upper.startsWith ("LPT"))
            && upper[3] >= '1' && upper[3] <= '9';
    }
}

namespace ProfileStore
{
juce::File getDocumentsFolder()
{
    return getUserDocumentsFolder();
}

juce::File getDefaultMediaFolder()
{
    const auto folder = getDocumentsFolder().getChildFile ("Tonmarr");
    folder.createDirectory();
    return folder;
}

// Chooses the root for this run. Profiles still in Documents are moved to the app data folder, but
// only while that one has no Profiles folder of its own, so a finished move is not repeated over
// newer data.
juce::File resolveDataRoot()
{
    const auto appData = DataRoot::get();
    const auto documents = getDefaultMediaFolder();

    if (documents.getChildFile ("Profiles").isDirectory()
        && ! appData.getChildFile ("Profiles").isDirectory())
    {
        juce::String error;
        // After a failed move the old profiles are still the complete ones, so the whole run keeps
        // working in Documents.
        if (! moveProfilesToAppData (documents, appData, error))
            return documents;   // the next start tries again
    }

    return appData;
}

juce::File getDataRoot()
{
    // The static fixes the answer for the life of the process. Resolving again could switch roots
    // mid-run and split the data between two places.
    static const juce::File root = resolveDataRoot();
    root.createDirectory();
    return root;
}

juce::File getProfilesFolder()
{
    const auto folder = getDataRoot().getChildFile ("Profiles");
    folder.createDirectory();
    return folder;
}

// An invalid name yields an empty File rather than a path, so callers passing unchecked names must
// test for that.
juce::File getProfileFolder (const juce::String& profileName)
{
    const auto profiles = getProfilesFolder();
    return isValidProfileName (profileName) ? ChildPath::make (profiles, profileName) : juce::File();
}

// Returns an empty string when folder can be written to, otherwise a message for the player. It
// creates the folder if needed, then proves access by creating a real file instead of trusting
// permission bits.
juce::String findWriteProblem (const juce::File& folder)
{
    if (! folder.isDirectory())
    {
        const auto created = folder.createDirectory();

        if (created.failed())
            return "Could not create the folder " + folder.getFullPathName() + ": " + created.getErrorMessage();
    }

    // The random name together with O_EXCL means the probe can never open or truncate a file that
    // is already there; the unlink below therefore removes only what this call made.
    const auto probe = folder.getChildFile (".tonmarr-write-test-" + juce::String::toHexString (juce::Random().nextInt64()));
    const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return "Could not write in the folder " + folder.getFullPathName() + ": " + PosixIo::describe (errno);

    ::close (fd);
    ::unlink (probe.getFullPathName().toRawUTF8());
    return {};
}

// Accepts a name that also works on Windows, where trailing dots and spaces are dropped and device
// names are reserved. isValidProfileName() adds the ban on separators and other punctuation.
bool isSafeFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".."
        || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    // Rejects the control characters: codes 0 to 31 and 127.
    for (auto c : name)
        if (c < 32 || c == 127)
            return false;

    // The stem ends at the first dot, not the last, because a device name stays reserved with any
    // extension: "aux.tar.gz" is tested as "aux" and refused.
    return ! isReservedDeviceName (name.upToFirstOccurrenceOf (".", false, false));
}

// A profile name becomes a folder name and part of backup file names, so it must satisfy both sets
// of rules. Outer spaces are refused, not trimmed, so the stored name and the folder name stay
// identical.
bool isValidProfileName (const juce::String& name)
{
    return name == name.trim()
        && name.length() <= 128
        && ! name.containsAnyOf ("\"#@,;:<>*^|?\\/")
        && isSafeFileName (name)
        && ChildPath::checkName (name).isEmpty();
}

// Reads the marker file on every call, with no cache, so a change by setActiveProfileName() shows
// at once.
juce::String getActiveProfileName()
{
    ensureProfiles();

    const auto name = SafeFile::readMarker (getDataRoot().getChildFile ("active_profile.txt"));

    // A missing or damaged marker, or one naming a deleted profile, falls through to Default
    // without rewriting the marker.
    if (isValidProfileName (name) && getProfileFolder (name).isDirectory())
        return name;

    return "Default";
}

// Stores the name unchecked; getActiveProfileName() validates it when reading. A failed write is
// only logged, and the earlier record then decides.
void setActiveProfileName (const juce::String& profileName)
{
    if (SafeFile::writeMarker (getDataRoot().getChildFile ("active_profile.txt"), profileName).isNotEmpty())
        Diagnostics::log ("Could not save the active profile name.");
}

juce::File getActiveProfileFolder()
{
    ensureProfiles();

    const auto folder = getProfileFolder (getActiveProfileName());
    folder.createDirectory();
    return folder;
}

// Order of choice: the demo profile's own Media folder, then the folder set in storage.xml, then
// Documents/Tonmarr. A configured folder is returned even when it does not exist;
// isMediaFolderMissing() tells the two cases apart.
juce::File getMediaFolder()
{
    if (isDemoProfile())
    {
        const auto media = getActiveProfileFolder().getChildFile ("Media");
        media.createDirectory();
        return media;
    }

    const auto configured = readConfiguredMediaFolder();
    if (configured != juce::File())
        return configured;

    return getDefaultMediaFolder();
}

// Prepares the folders in a fixed order: Default, files from the older config folder, the starter
// files, old recordings, then the active profile record. Later steps test what earlier ones left
// behind.
void ensureProfiles()
{
    // The flag is set before the work starts, so a getter called from inside the bootstrap returns
    // here instead of recursing.
    if (profilesEnsured.exchange (true))
        return;

    const auto profiles = getProfilesFolder();
    // Must be counted before Default is created below; afterwards the count could never be 0 and
    // the starter files would never be installed.
    const auto existingProfiles = profiles.getNumberOfChildFiles (juce::File::findDirectories);

    ProfileBackups::getBackupsFolder();
    const auto defaultFolder = profiles.getChildFile ("Default");
    defaultFolder.createDirectory();

    const auto legacy = DataRoot::configHome().getChildFile ("Strumhall");
    if (legacy.isDirectory())
    {
        for (auto* name : { "audio_settings.xml", "presets.xml", "recent_presets.xml", "last_session.xml",
                            "last_scene.xml", "setlists.xml", "plugin_list.xml", "ui_settings.xml",
                            "shortcuts.xml", "midi_settings.xml" })
        {
            const auto source = legacy.getChildFile (name);
            const auto target = defaultFolder.getChildFile (name);
            // Copies only what Default lacks, so files the player has since changed survive later
            // starts. The source files stay where they are.
            if (source.existsAsFile() && ! target.exists())
                source.copyFileTo (target);
        }
    }

    // Starter files are for a true first start: no profile folder existed and the import above
    // brought no file.
    if (existingProfiles == 0 && defaultFolder.getNumberOfChildFiles (juce::File::findFiles) == 0)
        installStarterProfile (defaultFolder);

    // With a media folder configured, the old recordings are left alone, since the default folder
    // is not in use.
    if (readConfiguredMediaFolder() == juce::File())
    {
        const auto documents = getDocumentsFolder();
        importLegacyRecordings (documents.getChildFile ("Tonmarr Recordings"), getDefaultMediaFolder(), profiles);
    }

    const auto configured = readConfiguredMediaFolder();
    const auto media = configured != juce::File() ? configured : getDocumentsFolder().getChildFile ("Tonmarr");
    if (media.isDirectory())
        removeMigratedJamCopies (media);

    const auto record = getDataRoot().getChildFile ("active_profile.txt");
    if (! record.existsAsFile())
        setActiveProfileName ("Default");
}

// Hands over the collected lines and empties the list, so a second call returns nothing and no
// line is logged twice.
juce::StringArray takeBootstrapNotes()
{
    auto notes = bootstrapNotes;
    bootstrapNotes.clear();
    return notes;
}

juce::String randomHex32()
{
    return juce::Uuid().toString().toLowerCase();
}

// Local date and time, then 8 random hex digits. The largest unit comes first, so stamps sort by
// time as plain text, and the random part separates two made in the same second.
juce::String makeStamp()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S") + "-" + randomHex32().substring (0, 8);
}

// A rename that never replaces an existing item. The Backups folder may lie
// on another file system than the profiles: a folder is then copied, checked
// and only then removed at its old place.
bool renameItem (const juce::File& from, const juce::File& to)
{
    // A plain rename would replace an existing file or an empty folder, so the target is tested
    // first.
    if (! from.exists() || to.exists())
        return false;

    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;

    // EXDEV means the two paths are on different file systems. errno must be read before another
    // system call can change it. Only folders get the copy route; a single file fails here.
    if (errno != EXDEV || ! from.isDirectory())
        return false;

    if (! copyFolder (from, to))
    {
        // Clears the partial copy; left in place, it would block the next attempt at the exists()
        // test above.
        to.deleteRecursively();
        return false;
    }

    return from.deleteRecursively();
}

// Moves Default aside to previous and the staging folder into its place,
// putting Default back when the second rename fails.
bool swapInDefault (const juce::File& staging, const juce::File& defaultFolder, const juce::File& previous,
                    const char* archiveError, const char* activateError, juce::String& error)
{
    if (! renameItem (defaultFolder, previous))
    {
        error = archiveError;
        return false;
    }

    if (! renameItem (staging, defaultFolder))
    {
        // Default was just moved away, so its name is free again and the rename back is not
        // refused.
        renameItem (previous, defaultFolder);
        error = activateError;
        return false;
    }

    setActiveProfileName ("Default");
    return true;
}

// Copies a tree, merging into to if it exists. It stops at the first failure and leaves what it
// has copied so far, so cleaning up is the caller's job.
bool copyFolder (const juce::File& from, const juce::File& to)
{
    if (! from.isDirectory() || ! to.createDirectory())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (from, false, "*", juce::File::findFilesAndDirectories))
    {
        // Signals progress for every item, since a large profile can keep this loop busy for long.
        Diagnostics::heartbeat();
        const auto& item = entry.getFile();
        const auto target = ChildPath::sameName (to, item);

        if (entry.isDirectory())
        {
            if (! copyFolder (item, target))
                return false;
        }
        else if (! item.copyFileTo (target) || target.getSize() != item.getSize())
        {
            return false;
        }
    }

    return true;
}

// Moves the profiles from Documents to the app data folder: archive them, copy into a hidden
// staging folder, rename that to Profiles, then move the remaining items. Until the rename
// succeeds the old profiles are untouched, and false lets the caller stay with them.
bool moveProfilesToAppData (const juce::File& from, const juce::File& to, juce::String& error)
{
    const auto oldProfiles = from.getChildFile ("Profiles");
    const auto archive = from.getChildFile ("Backups")
                             .getChildFile ("Tonmarr-Profiles-moved-to-AppData-" + makeStamp() + ".zip");

    if (! ProfileBackups::writeBackupZip (oldProfiles, archive, error))
    {
        note ("Could not move the profiles: " + error);
        return false;
    }

    const auto staging = to.getChildFile (".Profiles-moving");
    // Drops what an interrupted run left; copyFolder() would otherwise merge into it and keep
    // stale files.
    staging.deleteRecursively();

    // Profiles appears under its final name only when complete. resolveDataRoot() takes that name
    // as proof of a finished move, so a half-copied folder must never carry it.
    const bool moved = to.createDirectory()
                    && copyFolder (oldProfiles, staging)
                    && renameItem (staging, to.getChildFile ("Profiles"));

    if (! moved)
    {
        staging.deleteRecursively();
        error = "Could not copy the profiles to " + to.getFullPathName();
        note ("Could not move the profiles: " + error);
        return false;
    }

    for (const auto& entry : juce::RangedDirectoryIterator (from, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& item = entry.getFile();
        const auto name = item.getFileName();
        const auto target = ChildPath::sameName (to, item);

        if (name == "Profiles" || name == "Backups" || target.exists())
            continue;

        // The old item goes only after its copy succeeded. A failure here does not undo the move,
        // because the profiles are already in place.
        const bool copied = entry.isDirectory() ? copyFolder (item, target) : item.copyFileTo (target);
        if (copied)
            entry.isDirectory() ? item.deleteRecursively() : item.deleteFile();
    }

    oldProfiles.deleteRecursively();
    return true;
}

// Makes the active profile's content the new Default. Both profiles are archived first, and the
// earlier Default folder is also kept whole in Backups. Does nothing, successfully, when Default
// is already active.
bool migrateActiveProfileToDefault (juce::String& error)
{
    ensureProfiles();

    const auto name = getActiveProfileName();
    if (name == "Default")
        return true;

    const auto profiles = getProfilesFolder();
    const auto active = getProfileFolder (name);
    const auto defaultFolder = profiles.getChildFile ("Default");
    const auto backups = ProfileBackups::getBackupsFolder();
    // One stamp for both archives and the set-aside folder, so what belongs to the same migration
    // can be matched by name.
    const auto stamp = makeStamp();

    if (! ProfileBackups::writeBackupZip (active, backups.getChildFile ("Tonmarr-" + name + "-before-default-" + stamp + ".zip"), error)
        || ! ProfileBackups::writeBackupZip (defaultFolder, backups.getChildFile ("Tonmarr-Default-before-migration-" + stamp + ".zip"), error))
        return false;

    // Staged beside Default, so that putting it into place is a plain rename within one folder.
    const auto staging = profiles.getChildFile (".Default-stage-" + randomHex32());
    if (! copyFolder (active, staging))
    {
        error = "Could not copy the active profile into Default.";
        return false;
    }

    // The staging copy stays when this fails.
    return swapInDefault (staging, defaultFolder, backups.getChildFile ("Previous-Default-" + stamp),
                          "Could not archive the previous Default profile.",
                          "Could not activate the copied Default profile.", error);
}

// Replaces old path prefixes in the attributes of element and all its descendants, and returns
// whether anything changed. Each pair is old path, then new path; matching ignores case.
bool rewriteLegacyPaths (juce::XmlElement& element,
                         const std::vector<std::pair<juce::String, juce::String>>& pairs,
                         bool force)
{
    bool changed = false;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto value = element.getAttributeValue (i);

        // Without force, a value already under a new path is skipped. This matters when the new
        // path lies inside the old one: with /m/Jams becoming /m/Jams/Sessions, a second pass
        // would turn /m/Jams/Sessions/a into /m/Jams/Sessions/Sessions/a.
        if (! force && std::any_of (pairs.begin(), pairs.end(),
                                    [&] (const auto& p) { return value.startsWithIgnoreCase (p.second); }))
            continue;

        auto result = value;
        // Every pair is matched against the original value, not the result so far. /m/Loops/x
        // becomes /m/Jams/Exports/x and is not then caught by the pair for /m/Jams.
        for (const auto& [oldPath, newPath] : pairs)
        {
            // What follows the prefix must be empty or start with a separator: /m/Jams/a matches
            // /m/Jams, but /m/Jams2/a leaves "2/a" and does not.
            const auto rest = value.substring (oldPath.length());
            if (value.equalsIgnoreCase (oldPath)
                || (value.startsWithIgnoreCase (oldPath) && (rest.startsWithChar ('/') || rest.startsWithChar ('\\'))))
                result = newPath + rest;
        }

        if (result != value)
        {
            element.setAttribute (element.getAttributeName (i), result);
            changed = true;
        }
    }

    // The recursive call stands left of the || so that it runs even when changed is already true.
    for (auto* child : element.getChildIterator())
        changed = rewriteLegacyPaths (*child, pairs, force) || changed;

    return changed;
}

// Turns Jams into Jams/Sessions and Loops into Jams/Exports, then updates the paths stored in the
// profiles. A folder cannot be renamed into itself, so Jams passes through a staging folder. The
// pending marker records the phase, letting an interrupted run resume; the done marker makes later
// calls return early.
bool migrateJamFolderLayout (const juce::File& media)
{
    if (! media.isDirectory())
        return false;

    const auto jams = media.getChildFile ("Jams");
    const auto sessions = jams.getChildFile ("Sessions");
    const auto exports = jams.getChildFile ("Exports");
    const auto loops = media.getChildFile ("Loops");
    const auto staging = media.getChildFile (".tonmarr-sessions-staging");
    const auto pending = media.getChildFile (".tonmarr-layout-pending");
    const auto done = jams.getChildFile (".sessions-and-exports");

    if (done.existsAsFile())
    {
        // A Loops folder that turns up after the migration is removed only while empty.
        if (loops.isDirectory() && loops.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            loops.deleteRecursively();
        return true;
    }

    for (const auto& item : { jams, loops, staging })
        if (! item.isAChildOf (media))
            return false;

    // No pending marker means no path has been rewritten yet, so the rewrite below can be forced.
    // A resumed run may meet files already done and must skip their new paths.
    const bool freshRun = ! pending.exists();
    if (freshRun)
    {
        if (staging.exists())
            return false;   // left by an earlier run without its marker: the player sorts it out
        // "prepare" means the old Jams still has to be moved aside; with no Jams there is nothing
        // to move, so the run starts as "staged".
        if (SafeFile::writeMarker (pending, jams.exists() ? "prepare" : "staged").isNotEmpty())
            return false;
    }

    if (SafeFile::readMarker (pending) == "prepare")
    {
        // If staging already exists, an earlier run stopped between this rename and the next
        // marker, and the rename is not repeated.
        if (! staging.exists() && jams.exists() && ! renameItem (jams, staging))
            return false;
        // From here on a folder named Jams is the new one. Without this record, a resumed run
        // could move the new Jams aside as if it were the old.
        if (SafeFile::writeMarker (pending, "staged").isNotEmpty())
            return false;
    }

    if (! jams.createDirectory())
        return false;

    if (staging.exists())
    {
        // Sessions must not exist yet, so old and new content are never mixed. On a resumed run
        // where this step is done, staging is gone and the other branch applies.
        if (sessions.exists() || ! renameItem (staging, sessions))
            return false;
    }
    else if (! sessions.createDirectory())
    {
        return false;
    }

    if (loops.exists())
    {
        // renameItem() refuses an existing target, so an empty Exports is cleared out of the way.
        // One with content stops the migration.
        if (exports.isDirectory() && exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            exports.deleteRecursively();
        if (exports.exists() || ! renameItem (loops, exports))
            return false;
    }
    else if (! exports.createDirectory())
    {
        return false;
    }

    const std::vector<std::pair<juce::String, juce::String>> pairs {
        { loops.getFullPathName(), exports.getFullPathName() },
        { jams.getFullPathName(), sessions.getFullPathName() }
    };

    // The original bytes of each rewritten file, kept in memory so that a later failure can put
    // them back exactly.
    juce::Array<std::pair<juce::File, juce::MemoryBlock>> rewritten;
    bool failed = false;

    for (const auto& entry : juce::RangedDirectoryIterator (getDataRoot().getChildFile ("Profiles"), true, "*.xml"))
    {
        Diagnostics::heartbeat();
        const auto& file = entry.getFile();
        juce::MemoryBlock bytes;

        if (file.getSize() > maxRewrittenFileBytes || ! file.loadFileAsData (bytes))
            continue;

        auto xml = SafeXml::parse (bytes.getData(), bytes.getSize(), maxRewrittenFileBytes);

        // Files that do not parse or hold none of the old paths are not written at all, so their
        // formatting stays as it was.
        if (xml == nullptr || ! rewriteLegacyPaths (*xml, pairs, freshRun))
            continue;

        if (SafeFile::writeText (file, xml->toString()).isNotEmpty())
        {
            failed = true;
            break;
        }

        rewritten.add ({ file, std::move (bytes) });
    }

    if (failed)
    {
        for (const auto& [file, bytes] : rewritten)
            SafeFile::write (file, bytes.getData(), bytes.getSize());

        renameItem (exports, loops);
        // The pending marker goes only when all these steps succeed, so the next call starts
        // fresh; otherwise it stays and the next call resumes.
        if (renameItem (sessions, staging) && jams.deleteRecursively() && renameItem (staging, jams))
            pending.deleteFile();
        return false;
    }

    // Written before the pending marker is deleted: a stop between the two leaves the done marker,
    // which is tested first on the next call.
    if (SafeFile::writeMarker (done, "Sessions and Exports").isNotEmpty())
        return false;

    pending.deleteFile();
    return true;
}

// Moves the media of the older recordings folder into media and points the profiles' stored paths
// at the new place, for example old/Riffs/a.wav to media/Riffs/a.wav. Returns early when old is
// absent, is media itself or holds no media.
void importLegacyRecordings (const juce::File& old, const juce::File& media, const juce::File& profiles)
{
    if (! old.isDirectory() || old == media || ! MediaFolderMover::hasMedia (old))
        return;

    MediaFolderMover::moveFiles (old, media);

    std::vector<std::pair<juce::String, juce::String>> pairs;
    for (const auto* sub : { "Recordings", "Loops", "Jams", "Riffs" })
        pairs.push_back ({ old.getChildFile (sub).getFullPathName(), media.getChildFile (sub).getFullPathName() });

    // Stored paths are attributes: rewrite the parsed values, never raw text.
    for (const auto& entry : juce::RangedDirectoryIterator (profiles, true, "*.xml"))
    {
        Diagnostics::heartbeat();
        const auto& file = entry.getFile();
        if (auto xml = SafeXml::readFile (file, maxRewrittenFileBytes))
            if (rewriteLegacyPaths (*xml, pairs, true))
                SafeFile::writeText (file, xml->toString());
    }

    // Anything that was not moved keeps the old folder in place, and a later start can try again.
    if (old.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        old.deleteFile();
}

// Moves to the trash the entry folders still lying directly in Jams whose complete copy is in
// Sessions, and returns how many went. Without the done marker the entries in Jams may be the only
// ones, so nothing is touched.
int removeMigratedJamCopies (const juce::File& media)
{
    const auto jams = media.getChildFile ("Jams");
    const auto sessions = jams.getChildFile ("Sessions");

    if (! jams.getChildFile (".sessions-and-exports").existsAsFile() || ! sessions.isDirectory())
        return 0;

    int removed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (jams, false, "entry-*", juce::File::findDirectories))
    {
        const auto& old = entry.getFile();
        const auto copy = ChildPath::sameName (sessions, old);

        if (! copy.isDirectory())
            continue;

        // A copy counts only when every item is there and every file has its full size.
        bool complete = true;
        for (const auto& item : juce::RangedDirectoryIterator (old, true, "*", juce::File::findFilesAndDirectories))
        {
            Diagnostics::heartbeat();
            // Maps an item at any depth of the old entry to the same relative place in the copy.
            // Extra items in the copy do not matter.
            const auto other = ChildPath::samePlace (item.getFile(), old, copy);
            if (item.isDirectory() ? ! other.isDirectory()
                                   : (! other.existsAsFile() || other.getSize() != item.getFileSize()))
            {
                complete = false;
                break;
            }
        }

        // An empty result from the trash means success; an entry that could not be moved is not
        // counted and stays for a later run.
        if (complete && Trash::moveItem (old).isEmpty())
            ++removed;
    }

    return removed;
}
}

// Reads the player's media folder from storage.xml. An empty File means none is usable: the file
// is absent, unreadable or too large, or its path is empty or relative. Existence of the folder is
// not checked.
juce::File readConfiguredMediaFolder()
{
    const auto storage = ProfileStore::getDataRoot().getChildFile ("storage.xml");
    const auto xml = SafeXml::readFile (storage, storageFileLimit);
    if (xml == nullptr)
        return {};

    const auto path = xml->getStringAttribute ("mediaFolder").trim();
    if (! juce::File::isAbsolutePath (path))
        return {};

    // Media deletions act inside this folder: never the file-system root or the data root.
    const juce::File folder (path);
    if (folder == juce::File ("/") || folder == ProfileStore::getDataRoot())
        return {};

    return folder;
}

// True only when a folder is configured but not there, as with a drive that is not mounted. Demo
// profiles keep their media in the profile and so never report it.
bool isMediaFolderMissing()
{
    if (isDemoProfile())
        return false;

    const auto configured = readConfiguredMediaFolder();
    return configured != juce::File() && ! configured.isDirectory();
}

// Returns the named folder inside the media folder, creating it and copying in entries of the same
// name from the older config folder that are not there yet.
juce::File mediaSubfolder (const juce::String& name)
{
    const auto folder = ProfileStore::getMediaFolder().getChildFile (name);

    // Must come before createDirectory(), which also makes missing parents: it would build a new,
    // empty media folder where the absent one belongs.
    if (isMediaFolderMissing())
        return folder;

    folder.createDirectory();

    if (isDemoProfile())
        return folder;

    // Entries that exist here are never overwritten; failures are left for
    // the next call. Links are not followed out of the old folder.
    const auto legacy = DataRoot::configHome().getChildFile ("Strumhall").getChildFile (name);

    if (legacy.isDirectory() && ! legacy.isSymbolicLink())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (legacy, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& item = entry.getFile();
            const auto target = ChildPath::sameName (folder, item);

            if (item.isSymbolicLink() || target == juce::File() || target.exists())
                continue;

            // A part-copied entry would count as present next time.
            if (entry.isDirectory() ? ! ProfileStore::copyFolder (item, target) : ! item.copyFileTo (target))
                target.deleteRecursively();
        }
    }

    return folder;
}

// The presence of demo_profile.xml in the active profile marks it as a demo. Asking this runs the
// bootstrap if it has not run yet.
bool isDemoProfile()
{
    return ProfileStore::getActiveProfileFolder().getChildFile ("demo_profile.xml").existsAsFile();
}

// Records the full path of the executable in the shared data root. An unchanged path is not
// written again, so ordinary starts leave the file alone.
void recordAppLocation (const juce::File& executable)
{
    if (! executable.existsAsFile())
        return;

    const auto root = getSharedDataRoot();
    const auto record = root.getChildFile ("app_location.txt");

    if (SafeFile::readMarker (record) == executable.getFullPathName())
        return;

    root.createDirectory();
    if (SafeFile::writeMarker (record, executable.getFullPathName()).isNotEmpty())
        Diagnostics::log ("Could not record the Tonmarr location for Tonmarr FX.");
}
