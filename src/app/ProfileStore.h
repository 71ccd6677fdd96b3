#pragma once

#include "app/SharedDataRoot.h"
#include "platform/DataRoot.h"

// The data root, the profile folders and the media root. Message thread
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

    // Runs once per process before anything reads a profile file.
    void ensureProfiles();

    // Moves <Documents>/Tonmarr/Profiles of an older installation into the
    // application-data folder. Returns false with the reason on failure.
    bool moveProfilesToAppData (const juce::File& from, const juce::File& to, juce::String& error);

    // Makes Default the active profile. Returns false with an error text (possibly empty).
    bool migrateActiveProfileToDefault (juce::String& error);

    // The daily backup of the profile; force makes one even when today's exists.
    bool runAutomaticBackup (juce::String& error, bool force);
}

// The media root named in storage.xml, or an empty File.
juce::File readConfiguredMediaFolder();

// True when storage.xml names a media root that is no existing folder; false for a demo profile.
bool isMediaFolderMissing();

// True when the active profile folder holds demo_profile.xml.
bool isDemoProfile();

// Keeps app_location.txt naming the running executable, for Tonmarr FX.
void recordAppLocation (const juce::File& executable);
