#pragma once

#include "app/SharedDataRoot.h"
#include "platform/DataRoot.h"

#include <functional>
#include <vector>

// The data root, the profile folders and the media root (the profile backups
// are ProfileBackups). Message thread
// (getDataRoot and getSharedDataRoot also from workers); never the audio thread.
namespace ProfileStore
{
    juce::File getDocumentsFolder();

    // <Documents>/Tonmarr; creates it.
    juce::File getDefaultMediaFolder();

    // The data root by the full rule; may move an older installation's
    // Profiles folder from Documents into the application-data folder.
    juce::File resolveDataRoot();

    // The data root, decided once per process; creates the folder on every call.
    juce::File getDataRoot();

    juce::File getProfilesFolder();

    // <data root>/Profiles/<name> for a valid name, else an empty File.
    juce::File getProfileFolder (const juce::String& profileName);

    // The active profile, "Default" when active_profile.txt names no valid, existing one.
    juce::String getActiveProfileName();
    void setActiveProfileName (const juce::String& profileName);

    // The active profile folder; creates it.
    juce::File getActiveProfileFolder();

    // The media root: a demo profile's Media folder, else the folder set in
    // storage.xml, else <Documents>/Tonmarr.
    juce::File getMediaFolder();

    bool isValidProfileName (const juce::String& name);

    // A name that is safe as one component of a path on every system the
    // profile may travel to (backups are portable).
    bool isSafeFileName (const juce::String& name);

    // Why files cannot be written in folder (created when missing), tried
    // with a probe file rather than read from its permissions; empty when
    // they can.
    juce::String findWriteProblem (const juce::File& folder);

    // Runs once per process before anything reads a profile file.
    void ensureProfiles();

    // The lines the bootstrap logged so far, for the log file once it is open.
    juce::StringArray takeBootstrapNotes();

    // Moves <Documents>/Tonmarr/Profiles of an older installation into the
    // application-data folder. Returns false with the reason on failure.
    bool moveProfilesToAppData (const juce::File& from, const juce::File& to, juce::String& error);

    // Makes Default the active profile. Returns false with an error text (possibly empty).
    bool migrateActiveProfileToDefault (juce::String& error);

    // The local time "%Y-%m-%d-%H%M%S" and 8 random hex digits: names archives and archived folders.
    juce::String makeStamp();

    // Moves the media root's jam folders to Jams/Sessions and Jams/Exports,
    // resuming an interrupted run. True when the new layout is in place.
    bool migrateJamFolderLayout (const juce::File& mediaRoot);

    // Moves the media of an older recordings folder into the media root and
    // rewrites the paths stored in the profiles.
    void importLegacyRecordings (const juce::File& legacyFolder, const juce::File& mediaRoot,
                                 const juce::File& profilesFolder);

    // Trashes old jam folders whose copy in Jams/Sessions is complete; returns how many.
    int removeMigratedJamCopies (const juce::File& mediaRoot);

    // Rewrites every attribute under element that names a path below the first
    // folder of a pair so that it names the same place below the second.
    // Values already below a new folder are left alone unless force is set.
    // Returns true when an attribute changed.
    bool rewriteLegacyPaths (juce::XmlElement& element,
                             const std::vector<std::pair<juce::String, juce::String>>& pairs,
                             bool force);

    // 32 random hex digits.
    juce::String randomHex32();

    // A rename that never replaces an existing item. The Backups folder may lie
    // on another file system than the profiles: a folder is then copied, checked
    // and only then removed at its old place.
    bool renameItem (const juce::File& from, const juce::File& to);

    // Moves Default aside to previous and the staging folder into its place,
    // putting Default back when the second rename fails; Default is then the
    // active profile. False with the error text of the step that failed.
    bool swapInDefault (const juce::File& staging, const juce::File& defaultFolder, const juce::File& previous,
                        const char* archiveError, const char* activateError, juce::String& error);

    // Copies a folder's files and subfolders; true when every file arrived whole.
    bool copyFolder (const juce::File& from, const juce::File& to);
}

// The media root named in storage.xml, or an empty File.
juce::File readConfiguredMediaFolder();

// True when storage.xml names a media root that is no existing folder; false for a demo profile.
bool isMediaFolderMissing();

// A folder of the media root (Recordings, Loops, Jams, Riffs), created, with
// what the older installation's folder of that name holds and this one lacks
// copied in. When the media root is missing nothing is created or copied and
// the path is still returned.
juce::File mediaSubfolder (const juce::String& name);

// True when the active profile folder holds demo_profile.xml.
bool isDemoProfile();

// Keeps app_location.txt naming the running executable, for Tonmarr FX.
void recordAppLocation (const juce::File& executable);
