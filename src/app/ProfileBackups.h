#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The backups of the profile: zip archives of its folder in
// <Documents>/Tonmarr/Backups (by hand, and once a day automatically, the
// older ones pruned), and restoring one in place of Default after archiving
// it. Message thread; never the audio thread.
namespace ProfileBackups
{
    // <Documents>/Tonmarr/Backups, created.
    juce::File getBackupsFolder();

    // Backups/Tonmarr-<active profile>-<today>.zip (not created).
    juce::File getDefaultBackupFile();

    bool backupActiveProfile (const juce::File& target, juce::String& error);

    // The daily backup of the profile; force makes one even when today's exists.
    // While unreadableFiles names library files that failed to load, an
    // existing backup is never replaced and none is pruned: the earlier
    // backups may hold the only good copy of those files.
    bool runAutomaticBackup (juce::String& error, bool force, const juce::StringArray& unreadableFiles = {});

    // Replaces Default with the backup's content after archiving the current
    // one. Files of the current profile that the backup lacks are kept: their
    // paths come back in keptFiles, the backup's own files in restoredFiles.
    bool restoreBackup (const juce::File& zipFile, juce::String& error,
                        juce::StringArray* restoredFiles = nullptr, juce::StringArray* keptFiles = nullptr);

    // What a restore tells the player: "Restored into Default", and when the
    // backup lacked some of the profile's files, which came from it and
    // which were kept.
    juce::String describeRestore (const juce::StringArray& restoredFiles, const juce::StringArray& keptFiles);

    // Archives every file under folder; never leaves a partial file under target's name.
    bool writeBackupZip (const juce::File& folder, const juce::File& target, juce::String& error);

    // Checks every entry before writing any, then extracts them within the size limits.
    bool extractBackup (juce::ZipFile& zip, const juce::File& stagingFolder, juce::String& error);

    bool isSafeBackupEntry (const juce::ZipFile::ZipEntry& entry);
    bool looksLikeProfileFolder (const juce::File& folder);
    void addFolderToZip (juce::ZipFile::Builder& builder, const juce::File& folder, const juce::String& prefix);

    // Deletes all but the keep entries with the greatest keys.
    void pruneToNewest (juce::Array<juce::File> items, int keep, std::function<juce::String (const juce::File&)> sortKey);

    // The date-and-time part of the stamp that ends the file's name.
    juce::String stampSortKey (const juce::File& file);
}
