#pragma once

#include <juce_core/juce_core.h>

// Where the jam media live in the media root: Jams/Sessions holds one folder
// per saved jam, Jams/Exports the exported part loops and mixes, Riffs one
// folder per riff of the older riff list.
//
// Older installations kept the jam folders directly in Jams and the exports
// in Loops. The first call moves them to the current layout (once, through
// the profile migration, which also rewrites the paths the profile's files
// store); while that move cannot complete, the old folders are returned.
// When the configured media root is missing nothing on the disk is touched.
// These never fail: they return a path that may not exist yet.
//
// Message thread.

// The sessions folder (exports false) or the exports folder (exports true).
juce::File jamsMediaFolder (bool exports);

juce::File jamsExportsFolder();

// The riffs folder; an empty one is removed (entries create it again).
juce::File riffsFolder();
