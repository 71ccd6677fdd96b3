#pragma once

class MainComponent;

// What a restore of a backup (or another switch of the profile) asks of the
// running program: every store reads its file again in place and tells its
// views, the last session comes back as at start-up, and the views show the
// new profile. Nothing the program held of the old files is written into the
// new ones: queued session saves are dropped, the Practice view is let go
// without saving, the MIDI manager forgets what it had not saved.
//
// Called by the main component's reloadAfterProfileChange, after the new
// files are in place. Message thread only.
class ProfileReload
{
public:
    static void run (MainComponent& main);

private:
    static void reloadStores (MainComponent& main);
    static void showReloadedViews (MainComponent& main);

    ProfileReload() = delete;
};
