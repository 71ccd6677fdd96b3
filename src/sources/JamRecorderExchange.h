#pragma once

#include "sources/RiffManager.h"

class RiffRecorder;

// What a saved jam and the jam looper hand each other: the looper's part
// styles and beats, parts, play mode, drums, kit, levels, arming, count-in
// and active part. The bars, tempo, time signature, fills, scenes, loop
// mode, part names and the audio are the Jam window's to apply.
//
// Message thread, like the looper's commands.

// A jam with the looper's settings and every other field at its default.
RiffManager::Jam captureJamFromRecorder (const RiffRecorder& looper);

// Gives the looper the jam's settings, in the order the looper needs them
// (the second part before the play mode and the active part that depend on
// it). A changed drum kit flags the parts that hold loops as unsaved. False
// when a command was refused (the looper busy), with the rest still applied.
bool applyJamToRecorder (RiffRecorder& looper, const RiffManager::Jam& jam);
